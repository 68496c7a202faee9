#include "game/scenes/scene_table.h"

#include "engine/core/log.h"

// Each scene adds its row here when it is built.
engine::Scene* createNumberedScene(unsigned number) {
    if (number < 1 || number > 10) return nullptr;
    engine::log("scene %u is not built yet", number);
    return nullptr;
}

engine::Scene* createStoryScene() {
    engine::log("the story scene is not built yet");
    return nullptr;
}
