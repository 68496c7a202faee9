// Touch dispatch: top-most node first, claims and swallowing, moves and ends
// only for a claimed touch, cancel, two fingers, removal during dispatch,
// pausing a subtree's listeners, and no input during a fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/event_dispatcher.h"
#include "support/engine_fixture.h"
#include "support/engine_internals.h"

using namespace engine;

namespace {

class TouchDispatch : public bvtest::EngineTest {
protected:
    Scene* scene = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
    }

    // A node at z with a listener that logs and claims when `claims`.
    Node* addListener(const std::string& name, int z, bool claims, bool swallow) {
        Node* n = Node::create();
        n->setName(name);
        scene->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claims](Touch* t, Event*) {
            log.push_back(name + ":began" + std::to_string(t->getId()));
            return claims;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + ":moved" + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + ":ended" + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + ":cancelled" + std::to_string(t->getId()));
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }
    void touch(int id, Vec2 p) {
        Stage::instance().queueTouchBegan(id, p);
        frames(1);
    }
};

TEST_F(TouchDispatch, TopMostNodeFirstAndSwallowStopsTheRest) {
    addListener("bottom", 0, true, true);
    addListener("top", 5, true, true);
    touch(0, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"top:began0"}));
}

TEST_F(TouchDispatch, RefusedTouchGoesOnAndGetsNoMovesOrEnd) {
    addListener("bottom", 0, true, true);
    addListener("overlay", 100, false, true);  // an overlay that looks but never claims
    touch(0, {10, 10});
    Stage::instance().queueTouchMoved(0, {20, 20});
    Stage::instance().queueTouchEnded(0, {20, 20});
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"overlay:began0", "bottom:began0", "bottom:moved0", "bottom:ended0"}));
}

TEST_F(TouchDispatch, TwoFingersAreClaimedSeparatelyAndCancelEndsOne) {
    addListener("a", 0, true, false);
    touch(1, {1, 1});
    touch(2, {2, 2});
    Stage::instance().queueTouchCancelled(1, {1, 1});
    Stage::instance().queueTouchEnded(2, {2, 2});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began1", "a:began2", "a:cancelled1", "a:ended2"}));
    EXPECT_EQ(Stage::instance().activeTouchCount(), 0u);
}

TEST_F(TouchDispatch, DownAndUpInOneFrameAreSpreadOverTwo) {
    addListener("a", 0, true, true);
    Stage::instance().queueTouchBegan(0, {1, 1});
    Stage::instance().queueTouchEnded(0, {1, 1});
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began0"}));
    frames(1);
    EXPECT_EQ(log.back(), "a:ended0");
}

TEST_F(TouchDispatch, RemovingAllListenersMidDispatchDeliversNothingMore) {
    addListener("bottom", 0, true, true);
    Node* top = Node::create();
    scene->addChild(top, 10);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("top:began");
        EventDispatcher::instance().removeAllEventListeners();
        return false;
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, top);
    touch(0, {1, 1});
    touch(1, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"top:began"}));
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
}

TEST_F(TouchDispatch, ListenerOfANodeOutsideTheRunningSceneIsSilent) {
    RefPtr<Node> loose = Node::create();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("loose");
        return true;
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, loose.get());
    touch(0, {1, 1});
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatch, DestroyedNodeTakesItsListenersAlong) {
    Node* n = addListener("gone", 0, true, true);
    n->removeFromParent();  // freed at the frame's end
    frames(1);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
    EXPECT_EQ(TestAccess::listenersHeld(EventDispatcher::instance()), 1u) << "let go at the next dispatch";
    touch(0, {1, 1});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(TestAccess::listenersHeld(EventDispatcher::instance()), 0u);
}

TEST_F(TouchDispatch, FixedPriorityOrderAndOwnerLifetime) {
    std::vector<int> order;
    RefPtr<Node> owner = Node::create();
    for (int p : {5, -2, 3}) {
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [&order, p](KeyCode, Event*) { order.push_back(p); };
        EventDispatcher::instance().addEventListenerWithFixedPriority(k, p, p == 3 ? owner.get() : nullptr);
    }
    Stage::instance().queueKey(KeyCode::Back, false);
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{-2, 3, 5}));
    owner.reset();  // the owner goes: its listener must go with it
    order.clear();
    Stage::instance().queueKey(KeyCode::Back, false);
    frames(1);
    EXPECT_EQ(order, (std::vector<int>{-2, 5}));
}

TEST_F(TouchDispatch, PausedListenersOfASubtreeHearNothingUntilResumed) {
    Node* screen = addListener("screen", 0, true, true);
    Node* button = Node::create();
    screen->addChild(button);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("button");
        return false;
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, button);
    std::vector<std::string> keys;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&keys](KeyCode, Event*) { keys.push_back("owned"); };
    EventDispatcher::instance().addEventListenerWithFixedPriority(k, 1, button);
    addListener("other", -1, true, true);  // beside the screen, drawn below it

    touch(0, {1, 1});  // claimed by the screen, still down when it pauses
    log.clear();
    EventDispatcher::instance().pauseEventListenersForTarget(screen);
    touch(1, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"button", "other:began1"})) << "not recursive: only the node's own";
    EventDispatcher::instance().resumeEventListenersForTarget(screen);

    log.clear();
    EventDispatcher::instance().pauseEventListenersForTarget(screen, true);
    Stage::instance().queueTouchMoved(0, {2, 2});
    frames(1);
    Stage::instance().queueTouchEnded(0, {1, 1});
    Stage::instance().queueTouchEnded(1, {1, 1});
    Stage::instance().queueKey(KeyCode::Back, false);
    frames(1);
    touch(2, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"screen:ended0", "other:ended1", "other:began2"}))
        << "a touch it holds still ends with it";
    EXPECT_TRUE(keys.empty()) << "a fixed-priority listener owned inside the subtree is paused too";
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 4u) << "paused, not removed";

    log.clear();
    EventDispatcher::instance().resumeEventListenersForTarget(screen, true);
    Stage::instance().queueTouchEnded(2, {1, 1});
    Stage::instance().queueKey(KeyCode::Back, false);
    frames(1);
    touch(3, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"other:ended2", "button", "screen:began3"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"owned"}));
}

TEST_F(TouchDispatch, NoInputDuringAFade) {
    Scene* next = Scene::create();
    Node* n = Node::create();
    next->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("next");
        return true;
    };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(l, n);
    Stage::instance().replaceScene(next, 0.5);
    frames(1);
    touch(0, {1, 1});
    EXPECT_TRUE(log.empty());
    Stage::instance().queueTouchEnded(0, {1, 1});
    seconds(0.5);
    touch(1, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"next"}));
}

}  // namespace
