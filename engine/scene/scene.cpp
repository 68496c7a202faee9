#include "engine/scene/scene.h"


#include "engine/stage.h"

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
    if (s) s->world_ = std::make_unique<PhysicsWorld>();
    return s;
}

bool Scene::init() {
    setContentSize(Stage::instance().getVisibleSize());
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
    setContentSize(Stage::instance().getVisibleSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace engine
