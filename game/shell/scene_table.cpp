#include "game/shell/scene_table.h"

#include "engine/core/log.h"
#include "game/scenes/atm_money.h"
#include "game/scenes/date_asking.h"
#include "game/scenes/food_court.h"
#include "game/scenes/make_up.h"
#include "game/scenes/mani_cure.h"
#include "game/scenes/movie.h"
#include "game/scenes/park.h"
#include "game/scenes/shopping.h"
#include "game/scenes/spa.h"
#include "game/scenes/story.h"
#include "game/scenes/tailor_shop.h"

namespace {
// Row n is scene number n; each scene adds its row when it is built.
SceneFactory kNumberedScenes[] = {
    nullptr,                                 // 0: no scene
    &GamePlayScenceDateAsking::createScene,  // 1
    &GamePlayScenceSpa::createScene,         // 2
    &GamePlayScenceManiCure::createScene,    // 3
    &GamePlayScenceMakeUp::createScene,      // 4
    &GamePlayScenceTailorShop::createScene,  // 5
    &GamePlayScenceATMMoney::createScene,    // 6
    &GamePlayScenceFoodCourt::createScene,   // 7
    &GamePlayScenceShopping::createScene,    // 8
    &GamePlayScenceMovie::createScene,       // 9
    &GamePlayScencePark::createScene,        // 10
};
constexpr unsigned kSceneCount = sizeof kNumberedScenes / sizeof kNumberedScenes[0];
}  // namespace

void setNumberedSceneFactory(unsigned number, SceneFactory factory) {
    if (number >= 1 && number < kSceneCount) kNumberedScenes[number] = factory;
}

SceneFactory numberedSceneFactory(unsigned number) { return number < kSceneCount ? kNumberedScenes[number] : nullptr; }

bool isNumberedSceneBuilt(unsigned number) {
    if (number < 1 || number > 10) return false;
    if (numberedSceneFactory(number)) return true;
    engine::log("scene %u is not built yet", number);
    return false;
}

engine::Scene* createNumberedScene(unsigned number) {
    return isNumberedSceneBuilt(number) ? numberedSceneFactory(number)() : nullptr;
}

engine::Scene* createStoryScene() { return GamePlayScenceStory::createScene(); }
