#pragma once
// The numbered scenes (1 asking for the date ... 10 the park) and the story:
// the one place that names every scene class, above the scenes themselves.
#include "game/services/scene_factory.h"

// The factory of scene `number`, or null for a number outside 1..10 or a scene
// not built into this program.
SceneFactory numberedSceneFactory(unsigned number);
// Whether scene `number` is built into this program; logs "scene N is not built
// yet" when it is not (numbers outside 1..10 are simply false).
bool isNumberedSceneBuilt(unsigned number);
// Replaces the factory of scene `number` (1..10); null marks it not built.
// Tests use it to stand in for scenes this program does not build yet.
void setNumberedSceneFactory(unsigned number, SceneFactory factory);
// A new scene of that number, or null for a number outside 1..10 or a scene
// not built into this program (logged).
engine::Scene* createNumberedScene(unsigned number);
// A new story intro scene, or null if it is not built into this program (logged).
engine::Scene* createStoryScene();
