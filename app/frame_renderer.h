#pragma once
// Draws what the stage shows (the scene, the fade colour over it, and any
// host overlays) into one framebuffer. Shared by the window, the headless
// captures and screenshots.
#include <functional>
#include <vector>

#include "engine/render/framebuffer.h"
#include "engine/render/renderer.h"

namespace bv {

class FrameRenderer {
public:
    static FrameRenderer& instance();
    // Draws the current frame at the stage's frame size, the host overlays on top.
    const engine::Framebuffer& drawStage();
    // Draws the game's own picture only (the scene and the fade), as a screen
    // capture takes it: the overlays stand for the app's own views (a banner, an
    // interstitial), which are not part of the game's surface on a device.
    const engine::Framebuffer& drawGame();
    const engine::Framebuffer& framebuffer() const { return fb_; }
    // Host overlays (the desktop banner strip, the interstitial panel) drawn on top.
    void setOverlayPainter(std::function<void(engine::Framebuffer&)> painter) { overlay_ = std::move(painter); }

private:
    engine::Renderer renderer_;
    engine::Framebuffer fb_;
    std::function<void(engine::Framebuffer&)> overlay_;
};

}  // namespace bv
