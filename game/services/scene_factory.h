#pragma once
namespace engine {
class Scene;
}

// A screen's factory: a new engine scene holding one layer of that screen's class.
using SceneFactory = engine::Scene* (*)();
