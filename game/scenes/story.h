#pragma once
// GamePlayScenceStory: the narrated picture book before the map. Three pages
// with animated props and captions on a fixed 58 s timetable, a skip button,
// and at the end the normal background music and the scene selection.
#include "game/scenes/scene_frame.h"

class GamePlayScenceStory : public SceneFrame {
public:
    static engine::Scene* createScene() { return createSceneOf<GamePlayScenceStory>(); }
    static GamePlayScenceStory* create(engine::PhysicsWorld* world) {
        return engine::createAutoreleased<GamePlayScenceStory>(world);
    }
    GamePlayScenceStory();
    const char* typeName() const override { return "GamePlayScenceStory"; }

protected:
    void buildScene() override;
    void intro() override;
    // The skip button: the home place of the frame, with the music restored.
    void homeTapped() override;

private:
    // One caption: its narration clip first, then its caption animation.
    void say(const char* clip, const Anim& caption, const char* animation);
    void endOfStory();

    engine::Node* pageNode[4] = {};  // 1..3: "FirstBg1" .. "FirstBg3"
    Anim page[4];
    Anim fish, tree, curtin, sleep, watch, thing1, thing2, text;
    engine::Node* girlNode = nullptr;
    Anim girl;
};
