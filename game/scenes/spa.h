#pragma once
// GamePlayScenceSpa: mini-game scene 2, the girl's beauty treatment. Shampoo,
// a sponge rubbed over her hair, a shower, the dryer, a face mask brushed on and
// showered off, wax spread over both legs and two strips pulling it off; the
// book ticks and the level-complete popup for scene 2 follows. The scene points
// with its own hand arrow ("handArrow"); the frame's hint hand is never shown.
#include <functional>

#include "game/scenes/scene_frame.h"

class GamePlayScenceSpa : public SceneFrame {
public:
    static engine::Scene* createScene() { return createSceneOf<GamePlayScenceSpa>(); }
    static GamePlayScenceSpa* create(engine::PhysicsWorld* world) {
        return engine::createAutoreleased<GamePlayScenceSpa>(world);
    }
    GamePlayScenceSpa();
    const char* typeName() const override { return "GamePlayScenceSpa"; }

    static constexpr int kTools = 6;

protected:
    void buildScene() override;
    void intro() override;

private:
    // The tap steps, in the order they come.
    enum Step { kShampoo, kShower, kDryer, kMaskPot, kSecondShower, kWaxPot, kFirstStrip, kSecondStrip };

    void shampoo();
    void spongeDone();
    // The shower (tool 3) comes, rinses `rinsed` off and goes; `out` runs as it goes.
    void shower(int rootFrame, engine::Node* rinsed, const std::function<void()>& out);
    void firstShower();
    void dry();
    void maskPot();
    void maskDone();
    void secondShower();
    void waxPot();
    void waxDone();
    void firstStrip();
    void secondStrip();

    engine::Node* girlNode = nullptr;
    engine::Node* faceArea = nullptr;  // "dummy": where the sponge and the mask brush rub
    engine::Node* legArea = nullptr;   // "dummywax": the second strip's tap target
    engine::Node* tool[kTools + 1] = {};
    engine::Node* applyItem[4] = {};  // 1 the mask, 2 the shampoo foam, 3 the wet hair
    engine::Node* bottleNode = nullptr;
    engine::Node* dryerNode = nullptr;  // "Dryer" / "dryer"
    engine::Node* legsNode = nullptr;   // "HandMask"
    engine::Node* wax[3] = {};          // the legs' wax layers "Mask1", "Mask2"
    Anim girl, curtain, bottle, showerHead, dryer, arrow, legs;
    HeldTool* sponge = nullptr;
    HeldTool* maskBrush = nullptr;
    HeldTool* waxBrush = nullptr;
    Rub* spongeRub = nullptr;
    Rub* maskRub = nullptr;
    Rub* waxRub = nullptr;
};
