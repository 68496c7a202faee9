#pragma once
// loadAd: the common base of every screen (Animations first, Music second). It
// carries the full-screen interstitial loading overlay with its progress bar.
#include "game/services/animations.h"
#include "game/services/music.h"

namespace engine {
class Menu;
class Particles;
class ProgressBar;
class Sprite;
}  // namespace engine

class loadAd : public Animations, public Music {
public:
    // Stores host and menu (either may be null) and opens the overlay.
    void loadInterAd(engine::Layer* host, engine::Menu* menu);
    // Opens the overlay on the host layer and starts the interstitial sequence.
    void showImage();
    // Bridge callback: only logs.
    void returnFromAD(engine::Node* sender, engine::Ref* data);
    // Bridge callback: the interstitial was closed; the overlay closes (once).
    void onCloseReturn(engine::Node* sender, engine::Ref* data);
    // Whether the overlay is on the host now.
    bool isOverlayShown() const;

protected:
    engine::Layer* adHost = nullptr;
    engine::Menu* adMenu = nullptr;
    engine::Sprite* overlayRoot = nullptr;
    engine::Sprite* strip = nullptr;
    engine::Sprite* textPanel = nullptr;
    engine::Sprite* publisherBadge = nullptr;
    engine::Sprite* title = nullptr;
    engine::Vec2 stripPosition, panelPosition, badgePosition, titlePosition;
    engine::Particles* titleParticles = nullptr;
    engine::ProgressBar* progressBar = nullptr;
};
