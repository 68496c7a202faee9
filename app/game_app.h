#pragma once
// The game packaged for the hosts: its start-up handlers, and the screens
// --scene opens, built by the game's own factories.
#include "app/driver.h"
#include "app/options.h"

namespace engine {
class Scene;
}

namespace bv {

// Handlers that run the game's own start-up, background and foreground code.
AppHandlers gameHandlers();

// Whether this program builds the screen (a numbered scene may not be built yet:
// that is logged as the game logs it). The launch screen is always there.
bool isSceneBuilt(const SceneChoice& choice);
// A new engine scene of the screen (autoreleased), from the factory the game
// itself uses (the map's, the menu's, the story's); null when not built or launch.
engine::Scene* createChosenScene(const SceneChoice& choice);
// Replaces the running screen with a new one of choice: at once (fade 0) or
// through the game's 0.5 s fade. Returns the new scene, or null when it is not
// built (nothing changes).
engine::Scene* openChosenScene(const SceneChoice& choice, bool fade);

}  // namespace bv
