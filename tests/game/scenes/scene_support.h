#pragma once
// Helpers for the scene tests: a harness with the launch values that matter to a
// scene (music and effects on, the loading overlay closing at once), running a
// scene directly, finding its layer, and reading effects and animations back.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "engine/storage/settings_store.h"
#include "support/game_harness.h"
#include "support/screens.h"

namespace scenetest {

using bvtest::runningLayer;

// A scene with a physics world holding one T built from args (a test's own
// scene class, whose constructor may be protected), or the empty scene if its
// init fails.
template <class T, class... Args>
engine::Scene* sceneOf(Args&&... args) {
    struct Made : T {
        explicit Made(Args&&... a) : T(std::forward<Args>(a)...) {}
    };
    engine::Scene* scene = engine::Scene::createWithPhysics();
    auto* layer = new Made(std::forward<Args>(args)...);
    if (layer->init(scene->getPhysicsWorld())) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.setUpOnly();
        auto& store = engine::SettingsStore::instance();
        store.setBool("soundState", true);
        store.setBool("effectState", true);
        store.setBool("touchState", true);
        store.setInt("useCase", 3);  // the interstitial overlay closes after 0.4 s
        srand48(7);
    }

    // Runs scene (entered without a fade; a scene already running is replaced in
    // the next frame) and returns its layer of class T.
    template <class T>
    T* start(engine::Scene* scene) {
        engine::Stage::instance().runWithScene(scene);
        if (engine::Stage::instance().getRunningScene() != scene) game.frames(1);
        return runningLayer<T>();
    }

    // Time of the first event of kind with field == value after from, or -1.
    double timeOf(const std::string& kind, const std::string& field, const std::string& value, size_t from = 0) const {
        const auto& all = game.all();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].ev == kind && all[i].str(field) == value) return all[i].t;
        return -1;
    }

    // The files of the effects played since from, in order.
    std::vector<std::string> effects(size_t from = 0) const {
        std::vector<std::string> out;
        for (const auto& e : game.events("effect", from)) out.push_back(e.str("file"));
        return out;
    }

    // "node:name" of the animations played since from, in order.
    std::vector<std::string> anims(size_t from = 0) const {
        std::vector<std::string> out;
        for (const auto& e : game.events("anim", from)) out.push_back(e.str("node") + ":" + e.str("name"));
        return out;
    }

    // Whether anything of kind was recorded since from.
    bool any(const std::string& kind, size_t from) const { return !game.events(kind, from).empty(); }

    // Touches at design points, each delivered in the next frame.
    void down(engine::Vec2 p, int id = 0) {
        game.driver().down(id, p);
        game.frames(1);
    }
    void move(engine::Vec2 p, int id = 0) {
        game.driver().move(id, p);
        game.frames(1);
    }
    void up(engine::Vec2 p, int id = 0) {
        game.driver().up(id, p);
        game.frames(1);
    }

    bvtest::GameHarness game;
};

}  // namespace scenetest
