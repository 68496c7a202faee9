#pragma once
// GamePlayScenceDateAsking: mini-game scene 1. The girl packs nine items into
// her bag, the boy asks her out in a cut-scene, then the player flips three
// pictures on a tablet and taps seven message lines; the book ticks and the
// level-complete popup for scene 1 follows.
#include "game/scenes/scene_frame.h"

class GamePlayScenceDateAsking : public SceneFrame {
public:
    static engine::Scene* createScene() { return createSceneOf<GamePlayScenceDateAsking>(); }
    static GamePlayScenceDateAsking* create(engine::PhysicsWorld* world) {
        return engine::createAutoreleased<GamePlayScenceDateAsking>(world);
    }
    GamePlayScenceDateAsking();
    const char* typeName() const override { return "GamePlayScenceDateAsking"; }

    static constexpr int kItems = 9;
    static constexpr int kPictures = 3;
    static constexpr int kLines = 7;

protected:
    void buildScene() override;
    void intro() override;
    bool touchBegan(engine::Vec2 p) override;
    void touchMoved(engine::Vec2 p) override;
    void touchEnded(engine::Vec2 p) override;

private:
    bool pickItem(engine::Vec2 p);
    bool tapPicture(engine::Vec2 p);
    bool tapLine(engine::Vec2 p);
    void land(int k);
    void cutScene();
    void ending();

    engine::Node* bagNode = nullptr;
    engine::Node* girlNode = nullptr;
    engine::Node* boyNode = nullptr;
    engine::Node* tabNode = nullptr;
    engine::Node* tabFace = nullptr;  // "Tab" / "tab": parent of the pictures and lines
    Anim bag, girl, boy, pop1, pop2, tab;
    engine::Node* item[kItems + 1] = {};        // 1..9
    engine::Node* picture[kPictures + 1] = {};  // 1..3
    engine::Node* line[kLines + 1] = {};        // 1..7

    // Step flags, 1-based as the script counts them.
    bool itemReady[kItems + 1] = {};
    bool itemHeld[kItems + 1] = {};
    bool pictureReady[kPictures + 1] = {};
    bool lineReady[kLines + 1] = {};
};
