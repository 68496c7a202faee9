#pragma once
// mainAd: the main menu's overlay: the promotion popup, the new-apps button,
// the privacy button and policy popup, and the exit dialog on the back key.
#include "game/ads/load_ad.h"

class mainAd : public loadAd {
public:
    static mainAd* createmainAd(engine::Menu* menu, engine::Layer* host);
    static mainAd* create(engine::Menu* menu, engine::Layer* host);
    const char* typeName() const override { return "mainAd"; }
    bool init(engine::Menu* menu, engine::Layer* host);
};
