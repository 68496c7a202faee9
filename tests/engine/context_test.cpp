// The engine context: a second one starts from nothing, whatever the first
// holds, and the first is as it was once the second is gone; a context that
// ends ends its scenes and lets go of what they held.
#include "engine/context.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/action/basic_actions.h"
#include "engine/scene/scene.h"
#include "support/engine_fixture.h"
#include "support/render_fixtures.h"

namespace {

using namespace engine;

using ContextTest = bvtest::EngineTest;

// A scene with a moving node that takes touches, a setting, a picture, a
// reported file and a few frames: something in every service.
Node* fillTheRunningContext(Scene* scene) {
    auto* node = Node::create();
    scene->addChild(node);
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [](Touch*, Event*) { return true; };
    EventDispatcher::instance().addEventListenerWithSceneGraphPriority(touch, node);
    node->runAction(RepeatForever::create(MoveBy::create(1, Vec2(30, 0))));
    SettingsStore::instance().setBool("music", false);
    TextureCache::instance().addTexture("photo", rendertest::solidTexture(2, 2, {1, 2, 3, 255}).get());
    reportMissing("file", "gone.png");
    Stage::instance().setFrameSize(1920, 1280);
    return node;
}

TEST_F(ContextTest, ASecondContextStartsFromNothingAndTheFirstIsBackAfterIt) {
    Scene* scene = runEmptyScene();
    Node* node = fillTheRunningContext(scene);
    frames(3);
    const float x = node->getPosition().x;
    {
        Context second;
        EXPECT_EQ(&Context::current(), &second);
        EXPECT_EQ(Stage::instance().getRunningScene(), nullptr);
        EXPECT_EQ(Stage::instance().getFrame(), 0);
        EXPECT_EQ(Stage::instance().getFrameSize().width, 960);
        EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
        EXPECT_EQ(ActionManager::instance().targetCount(), 0u);
        EXPECT_FALSE(SettingsStore::instance().contains("music"));
        EXPECT_EQ(TextureCache::instance().getTextureCount(), 0u);
        EXPECT_EQ(trace::currentFrame(), 0);

        // Its own trace, which the first context's recorder does not hear.
        trace::MemoryRecorder heard;
        trace::addRecorder(&heard);
        const size_t before = recorder.events.size();
        reportMissing("file", "gone.png");
        ASSERT_EQ(heard.events.size(), 2u) << "reported again here: a log line and the missing event";
        EXPECT_EQ(heard.events[1].ev, "missing");
        EXPECT_EQ(recorder.events.size(), before);
        Stage::instance().runWithScene(Scene::create());
        Stage::instance().step();
    }
    EXPECT_EQ(Stage::instance().getRunningScene(), scene);
    EXPECT_EQ(Stage::instance().getFrameSize().width, 1920);
    EXPECT_FALSE(SettingsStore::instance().getBool("music", true));
    EXPECT_NE(TextureCache::instance().getTexture("photo"), nullptr);
    frames(1);
    EXPECT_FLOAT_EQ(node->getPosition().x, x + 1) << "its actions still run, one frame's worth";
    EXPECT_EQ(trace::currentFrame(), 4);
}

TEST_F(ContextTest, AContextThatEndsEndsItsScenesAndLetsGoOfThem) {
    struct Watched : Layer {
        static Watched* create() { return createAutoreleased<Watched>(); }
        void onExit() override {
            Layer::onExit();
            *exited = true;
        }
        std::shared_ptr<bool> exited = std::make_shared<bool>(false);
    };
    std::shared_ptr<bool> exited;
    WeakRef<Node> node;
    {
        Context own;
        Scene* scene = Scene::create();
        auto* layer = Watched::create();
        exited = layer->exited;
        scene->addChild(layer);
        Stage::instance().runWithScene(scene);
        node = WeakRef<Node>(fillTheRunningContext(scene));
        Stage::instance().step();
        EXPECT_FALSE(*exited);
    }
    EXPECT_TRUE(*exited);
    EXPECT_FALSE(node.get()) << "the scene graph is freed with its context";
}

#ifndef NDEBUG
TEST(ContextDeathTest, ContextsEndInTheReverseOrderOfTheirMaking) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto first = std::make_unique<Context>();
            Context second;
            first.reset();
        },
        "an engine context destroyed while one made after it lives");
}
#endif

}  // namespace
