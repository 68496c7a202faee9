#pragma once
// The scene Policy hands over to.
namespace engine {
class Scene;
}

engine::Scene* sceneAfterPolicy();
