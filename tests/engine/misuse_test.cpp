// A debug build stops, saying what was wrong, where a caller breaks the
// engine's API contract; what comes from outside (a file that is missing, so a
// node that could not be made) is not misuse and is passed over as before.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

using MisuseTest = bvtest::EngineTest;

EventListenerTouchOneByOne* touchListener() {
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    return l;
}

#ifndef NDEBUG
struct MisuseCase {
    const char* what;  // the message a debug build stops with
    std::function<void(Scene*)> call;
};

TEST_F(MisuseTest, ADebugBuildStopsWithWhatWasMisused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MisuseCase cases[] = {
        {"a child added twice",
         [](Scene* s) {
             Node* n = Node::create();
             s->addChild(n);
             s->addChild(n, 1);
         }},
        {"a child added to a second parent",
         [](Scene* s) {
             Node *a = Node::create(), *b = Node::create(), *n = Node::create();
             s->addChild(a);
             s->addChild(b);
             a->addChild(n);
             b->addChild(n);
         }},
        {"a node added below itself", [](Scene* s) { s->addChild(s); }},
        {"a node added below itself",
         [](Scene* s) {
             Node* n = Node::create();
             s->addChild(n);
             n->addChild(s);
         }},
        {"a listener added twice",
         [](Scene* s) {
             auto* l = touchListener();
             EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, s);
             EventDispatcher::instance().addEventListenerWithFixedPriority(l, 1);
         }},
        {"a scene-graph listener added without its node",
         [](Scene*) { EventDispatcher::instance().addEventListenerWithSceneGraphPriority(touchListener(), nullptr); }},
        {"a fixed-priority listener added with priority 0",
         [](Scene*) { EventDispatcher::instance().addEventListenerWithFixedPriority(touchListener(), 0); }},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.call(runEmptyScene()), std::string("engine misuse: ") + c.what);
    }
}
#endif

// A node that could not be made is null: adding it is passed over, in every build.
TEST_F(MisuseTest, ANullChildIsPassedOver) {
    Scene* s = runEmptyScene();
    s->addChild(nullptr);
    s->addChild(nullptr, 2, "name");
    s->addChild(nullptr, 2, 7);
    EXPECT_TRUE(s->getChildren().empty());
}

}  // namespace
