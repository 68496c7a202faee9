#pragma once
// exitMenu: the overlay every screen but the main menu carries. It owns the
// back key and its exit dialog (with two promoted apps and a rating link).
#include "game/ads/load_ad.h"

class exitMenu : public loadAd {
public:
    // Builds the overlay for host; menu (may be null) is disabled while the dialog is open.
    static exitMenu* createExitMenu(engine::Menu* menu, engine::Layer* host);
    static exitMenu* create(engine::Menu* menu, engine::Layer* host);
    const char* typeName() const override { return "exitMenu"; }
    bool init(engine::Menu* menu, engine::Layer* host);
};
