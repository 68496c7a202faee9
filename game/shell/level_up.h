#pragma once
// LevelUp: the level-complete popup (one or two stars, home / refresh / next),
// and the numbered scene dispatch.
#include "game/ads/load_ad.h"

class LevelUp : public loadAd {
public:
    // Same as create: the popup for scene `number` (1..10); menu may be null.
    static LevelUp* createLevelUp(engine::Menu* menu, engine::Layer* layer, int number);
    static LevelUp* create(engine::Menu* menu, engine::Layer* layer, int number);
    const char* typeName() const override { return "LevelUp"; }
    bool init(engine::Menu* menu, engine::Layer* layer, int number);
    // Starts the show: the cheer, the stars, and then the buttons answer.
    void showLevel();
    // Builds scene `number` (1..10) and changes to it; any other number does nothing.
    static void runSceneNumber(unsigned number);
};
