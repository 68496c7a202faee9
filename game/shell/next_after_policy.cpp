#include "game/shell/next_after_policy.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"

// Until the splash screen is built the hand-over goes to an empty scene.
engine::Scene* sceneAfterPolicy() {
    engine::log("splash scene not built yet: handing over to an empty scene");
    return engine::Scene::create();
}
