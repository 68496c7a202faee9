#pragma once
// GamePlayScenceATMMoney: mini-game scene 6. At the cash machine the player
// rings the bell, drops twelve coins each into its own slot, inserts the card
// and takes the cash; the book ticks and the level-complete popup for scene 6
// follows.
#include "game/scenes/scene_frame.h"

class GamePlayScenceATMMoney : public SceneFrame {
public:
    static engine::Scene* createScene() { return createSceneOf<GamePlayScenceATMMoney>(); }
    static GamePlayScenceATMMoney* create(engine::PhysicsWorld* world) {
        return engine::createAutoreleased<GamePlayScenceATMMoney>(world);
    }
    GamePlayScenceATMMoney();
    const char* typeName() const override { return "GamePlayScenceATMMoney"; }

    static constexpr int kCoins = 12;
    static constexpr int kGroups = 3;  // coins 1-4, 5-8, 9-12
    static constexpr int kFlies = 4;

protected:
    void buildScene() override;
    void intro() override;

private:
    // The tap steps, in the order of the table.
    enum Step { kBell, kCard, kCash };
    void ringBell();
    void readyCoins();
    void placeCoin(int i);
    void cardPhase(engine::Vec2 hint);
    void insertCard();
    void takeCash();

    engine::Node* bellHand = nullptr;  // the scene file's pointing hand "Hand"
    engine::Node* girlNode = nullptr;
    engine::Node* boyNode = nullptr;
    engine::Node* coinPanel = nullptr;
    engine::Node* card = nullptr;
    engine::Node* fly[kFlies + 1] = {};  // 1..4
    Anim pointing, butterflies, pop1, pop2, couple, girl, boy, girl2, coins, machine, light;
    HeldTool* coin[kCoins + 1] = {};  // 1..12
    bool placed[kCoins + 1] = {};     // in its slot, until its group has sounded
};
