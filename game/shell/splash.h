#pragma once
// Splash: the maker's logo; starts the promotion feeds and hands over to the main menu.
#include "game/ads/load_ad.h"

class Splash : public loadAd {
public:
    static engine::Scene* createScene();
    static Splash* create();
    const char* typeName() const override { return "Splash"; }
    bool init() override;
};
