#pragma once
// Helpers shared by the shell's tests: finding a screen's layer in the running
// scene, and telling which numbered scene a dispatch asked for.
#include <string>

#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "support/game_harness.h"

namespace shelltest {

// The first layer of class T in the running scene, or null.
template <class T>
T* runningLayer() {
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

// The class of scene number n (1..10), as the trace names it.
inline std::string sceneClass(unsigned n) {
    static const char* names[] = {"GamePlayScenceDateAsking", "GamePlayScenceSpa",        "GamePlayScenceManiCure",
                                  "GamePlayScenceMakeUp",     "GamePlayScenceTailorShop", "GamePlayScenceATMMoney",
                                  "GamePlayScenceFoodCourt",  "GamePlayScenceShopping",   "GamePlayScenceMovie",
                                  "GamePlayScencePark"};
    return n >= 1 && n <= 10 ? names[n - 1] : "";
}

// The numbered scenes asked for since `from`, in order: a scene change to the
// number's class, or, for a scene not built into this program, the scene
// table's log line. Each entry is the number.
inline std::vector<unsigned> dispatched(const bvtest::GameHarness& game, size_t from) {
    std::vector<unsigned> out;
    const auto& all = game.all();
    for (size_t i = from; i < all.size(); ++i) {
        const auto& e = all[i];
        for (unsigned n = 1; n <= 10; ++n) {
            bool changed = e.ev == "scene" && e.str("name") == sceneClass(n);
            bool unbuilt = e.ev == "log" && e.str("text") == "scene " + std::to_string(n) + " is not built yet";
            if (changed || unbuilt) out.push_back(n);
        }
    }
    return out;
}

}  // namespace shelltest
