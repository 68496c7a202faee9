#include "engine/scene/scene.h"

#include "engine/core/asked_names.h"
#include "engine/scene/view.h"

namespace engine {

PhysicsBody* PhysicsBody::createEdgeBox(Size size, float border) {
    auto* b = new PhysicsBody;
    b->size_ = size;
    b->border_ = border;
    b->autorelease();
    return b;
}

Scene* Scene::create() { return createAutoreleased<Scene>(); }

Scene* Scene::createWithPhysics() {
    Scene* s = create();
    if (s) s->world_ = std::make_unique<PhysicsWorld>(s);
    return s;
}

namespace {
size_t countBodies(const Node* n) {
    size_t count = n->getPhysicsBody() ? 1 : 0;
    for (const Node* c : n->getChildren()) count += countBodies(c);
    return count;
}
}  // namespace

size_t PhysicsWorld::bodyCount() const { return scene_ ? countBodies(scene_) : 0; }

bool Scene::init() {
    // Whatever the screen's layer asks for while it is built is that screen's.
    asked::sceneBuilding();
    setContentSize(View::instance().visibleSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    return true;
}

std::string Scene::describe() const {
    for (Node* c : getChildren())
        if (std::string(c->typeName()) != "Node") return c->typeName();
    return typeName();
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setContentSize(View::instance().visibleSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace engine
