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

// Counts the bodies added under a scene with physics.
class PhysicsWorld {
public:
    size_t bodyCount() const { return bodyCount_; }
    void noteBodyAdded() { ++bodyCount_; }

private:
    size_t bodyCount_ = 0;
};

}  // namespace engine
