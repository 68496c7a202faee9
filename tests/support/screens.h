#pragma once
// Small helpers for tests that build screens by hand: a plain screen of the
// game's class chain, and finding a layer of some class in the running scene.
#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "game/ads/load_ad.h"

namespace bvtest {

// A screen with nothing of its own: the services (Music, Animations, loadAd) only.
class PlainScreen : public loadAd {
public:
    static PlainScreen* create() { return engine::createAutoreleased<PlainScreen>(); }
    bool init() override { return engine::Layer::init(); }
    const char* typeName() const override { return "PlainScreen"; }
};

// The first layer of class T in the running scene, or null.
template <class T>
T* runningLayer() {
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

}  // namespace bvtest
