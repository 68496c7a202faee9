#pragma once
// GamePlaySceneSelection: the map on which the player picks one of the ten scenes.
#include "game/ads/load_ad.h"

class GamePlaySceneSelection : public loadAd {
public:
    static engine::Scene* createScene();
    static GamePlaySceneSelection* create();
    const char* typeName() const override { return "GamePlaySceneSelection"; }
    bool init() override;
};
