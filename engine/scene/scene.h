#pragma once
// Scene (the root the stage runs), Layer (a full-screen node) and the minimal
// physics world the game attaches edge boxes to.
#include <memory>
#include <vector>

#include "engine/scene/node.h"
#include "engine/scene/physics.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    // A scene with a physics world (scenes that add edge boxes).
    static Scene* createWithPhysics();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
    // Null for a plain scene.
    PhysicsWorld* getPhysicsWorld() const { return world_.get(); }
    // The class name of the scene's first layer (what the trace calls the scene).
    std::string describe() const;

private:
    std::unique_ptr<PhysicsWorld> world_;
};

// A full-screen node: content size is the visible size, position is its
// bottom-left corner, scale and rotation happen about the centre.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
};

}  // namespace engine
