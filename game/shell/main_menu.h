#pragma once
// MainMenu: the title screen with the play and more-fun buttons.
#include "game/ads/load_ad.h"

class MainMenu : public loadAd {
public:
    // A scene with a physics world holding one MainMenu.
    static engine::Scene* createScene();
    static MainMenu* create();
    const char* typeName() const override { return "MainMenu"; }
    bool init() override;
};
