#include "game/shell/next_after_policy.h"

#include "game/shell/splash.h"

engine::Scene* sceneAfterPolicy() { return Splash::createScene(); }
