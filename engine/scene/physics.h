#pragma once
// The minimal physics the game uses: static edge-box bodies on nodes and a
// world that holds them. Nothing is simulated and no contact is ever reported;
// the game only builds these and binds listeners that stay silent.
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"

namespace engine {

class PhysicsBody : public Ref {
public:
    // A static edge box of the given size centred on its node, border thickness in units.
    static PhysicsBody* createEdgeBox(Size size, float border = 1.0f);
    Size getSize() const { return size_; }
    float getBorder() const { return border_; }
    bool isDynamic() const { return false; }

private:
    Size size_;
    float border_ = 1;
};

class PhysicsContact {};

class Node;

// The physics world of one scene: the bodies are those of the scene's nodes.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const Node* scene) : scene_(scene) {}
    // Bodies on the scene's nodes now.
    size_t bodyCount() const;

private:
    const Node* scene_;  // the scene that owns this world
};

}  // namespace engine
