#include "app/game_app.h"

#include <memory>

#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "game/services/animations.h"
#include "game/shell/app_delegate.h"
#include "game/shell/main_menu.h"
#include "game/shell/scene_selection.h"
#include "game/shell/scene_table.h"

namespace bv {

AppHandlers gameHandlers() {
    auto app = std::make_shared<AppDelegate>();
    return {[app] { app->applicationDidFinishLaunching(); }, [app] { app->applicationDidEnterBackground(); },
            [app] { app->applicationWillEnterForeground(); }};
}

bool isSceneBuilt(const SceneChoice& choice) {
    return choice.kind != SceneChoice::Kind::numbered || isNumberedSceneBuilt(choice.number);
}

engine::Scene* createChosenScene(const SceneChoice& choice) {
    using Kind = SceneChoice::Kind;
    switch (choice.kind) {
        case Kind::launch:
            return nullptr;
        case Kind::numbered:
            return createNumberedScene(choice.number);
        case Kind::story:
            return createStoryScene();
        case Kind::map:
            return GamePlaySceneSelection::createScene();
        case Kind::menu:
            return MainMenu::createScene();
    }
    return nullptr;
}

engine::Scene* openChosenScene(const SceneChoice& choice, bool fade) {
    engine::Scene* scene = createChosenScene(choice);
    if (!scene) return nullptr;
    if (fade)
        Animations::changeScene(scene);
    else
        engine::Stage::instance().runWithScene(scene);
    return scene;
}

}  // namespace bv
