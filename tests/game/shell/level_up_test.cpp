// The level-complete popup: inert until its star step, one or two stars by
// chance, each button's destination (home, refresh, next, in that order),
// scene 10 without a next button, taps outside every box, and the numbered
// dispatch's range.
#include "game/shell/level_up.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/stage.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/menu.h"
#include "shell_support.h"
#include "support/game_harness.h"

using namespace engine;

namespace {

// The play scene under the popup, with a touch listener of its own.
class Host : public loadAd {
public:
    static Host* create() { return createAutoreleased<Host>(); }
    bool init() override {
        if (!Layer::init()) return false;
        listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
        engine::EventDispatcher::instance().addEventListenerWithSceneGraphPriority(listener.get(), this);
        return true;
    }
    const char* typeName() const override { return "Host"; }
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener;
};

class LevelUpTest : public ::testing::Test {
protected:
    shelltest::StandInScenes standIns;
    bvtest::GameHarness game;
    Host* host = nullptr;
    LevelUp* popup = nullptr;

    void SetUp() override {
        game.setUpOnly();
        SettingsStore::instance().setBool("soundState", true);
        SettingsStore::instance().setBool("effectState", true);
    }
    // A play scene finishing scene `number`, as the scenes do it.
    void finish(int number, Menu* menu = nullptr) {
        Scene* scene = Scene::create();
        host = Host::create();
        scene->addChild(host);
        Stage::instance().runWithScene(scene);
        popup = LevelUp::createLevelUp(menu, host, number);
        ASSERT_NE(popup, nullptr);
        host->addChild(popup, 20);
        popup->showLevel();
    }
    Node* bgChild(const std::string& name) { return game.driver().findNode("bg/" + name); }
    Vec2 centreOf(const std::string& name) { return bv::Driver::worldCentre(bgChild(name)); }
    std::vector<std::string> effectFiles(size_t from) {
        std::vector<std::string> out;
        for (const auto& e : game.events("effect", from)) out.push_back(e.str("file"));
        return out;
    }
};

TEST_F(LevelUpTest, IsBuiltDrawnAboveTheSceneWithItsNumber) {
    finish(7);
    Node* root = game.driver().findNode("levelUpMenu");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), popup);
    EXPECT_EQ(root->getLocalZOrder(), 15);
    EXPECT_FLOAT_EQ(root->getGlobalZOrder(), 10.0f);
    EXPECT_EQ(root->getPosition(), Vec2(480, 320));
    auto* number = dynamic_cast<Sprite*>(bgChild("levelNo"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getImageFile(), "levelupNumebrs/7.png");
    for (const char* name : {"particleStar1", "particleStar2", "particleStar3"}) {
        auto* p = dynamic_cast<Particles*>(bgChild(name));
        ASSERT_NE(p, nullptr) << name;
        EXPECT_FALSE(p->isActive()) << name;
    }
    EXPECT_FLOAT_EQ(bgChild("next")->getScale(), 1.0f);
    EXPECT_TRUE(game.events("missing").empty()) << game.describe({"missing"});
}

TEST_F(LevelUpTest, TouchTargetsAreFoundByName) {
    finish(7);
    game.advance(1.0);
    bvtest::expectTouchTargets(game.driver(), {"home", "refresh", "next"});
}

TEST_F(LevelUpTest, PassedMenuIsDisabledAndHidden) {
    Menu* menu = Menu::create();
    finish(2, menu);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(LevelUpTest, IsInertUntilTheStarStep) {
    finish(3);
    Vec2 home = centreOf("home");
    size_t from = game.mark();
    size_t listeners = EventDispatcher::instance().listenerCount();
    // The touch lands in the first frame, before the star step has run.
    game.driver().down(1, home);
    game.frames(1);
    EXPECT_FALSE(popup->isTouchReady());
    game.driver().up(1, home);
    game.frames(3);
    EXPECT_TRUE(popup->isTouchReady());
    EXPECT_TRUE(game.events("scene", from).empty());
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), listeners);
    // The cheer and the enter animation came first, in the first frame.
    auto anims = game.events("anim", from);
    ASSERT_GE(anims.size(), 2u);
    EXPECT_EQ(anims[0].str("name"), "enter");
    EXPECT_EQ(anims[1].str("name").substr(0, 4), "star");
    EXPECT_LT(anims[0].frame, anims[1].frame);
    ASSERT_FALSE(effectFiles(from).empty());
    EXPECT_EQ(effectFiles(from)[0], "congradulation.mp3");

    game.tap(centreOf("home"));  // the panel has grown since
    auto scenes = game.events("scene", from);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].str("name"), "GamePlaySceneSelection");
}

TEST_F(LevelUpTest, OneOrTwoStarsByChance) {
    // Seeds for which the first draw gives each star count.
    long seedFor[3] = {-1, -1, -1};
    for (long s = 1; s < 100 && (seedFor[1] < 0 || seedFor[2] < 0); ++s) {
        srand48(s);
        int k = static_cast<int>(lrand48() % 2) + 1;
        if (seedFor[k] < 0) seedFor[k] = s;
    }
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        ASSERT_GE(seedFor[k], 0);
        srand48(seedFor[k]);
        size_t from = game.mark();
        finish(5);
        game.frames(6);
        EXPECT_EQ(popup->getStarCount(), k);
        std::vector<std::string> stars;
        for (const auto& e : game.events("anim", from))
            if (e.str("name").rfind("star", 0) == 0) stars.push_back(e.str("name"));
        EXPECT_EQ(stars, std::vector<std::string>{"star" + std::to_string(k)});
        std::vector<std::string> expected = {"congradulation.mp3", "category_0.mp3"};
        if (k == 2) expected.push_back("category_1.mp3");
        EXPECT_EQ(effectFiles(from), expected);
        auto burst = [&](const char* name) { return dynamic_cast<Particles*>(bgChild(name))->isActive(); };
        EXPECT_TRUE(burst("particleStar1"));
        EXPECT_EQ(burst("particleStar2"), k == 2);
        EXPECT_FALSE(burst("particleStar3"));
    }
}

// With effects off the popup runs exactly as with them on, its stars, bursts
// and buttons included, but not a sound is played.
TEST_F(LevelUpTest, WithEffectsOffEverythingRunsWithoutASound) {
    auto run = [&](bool effects) {
        game.setUpOnly();
        SettingsStore::instance().setBool("soundState", true);
        SettingsStore::instance().setBool("effectState", effects);
        srand48(2);  // two stars: both bursts and both star sounds are due
        const size_t from = game.mark();
        finish(5);
        game.frames(6);
        EXPECT_EQ(popup->getStarCount(), 2);
        auto burst = [&](const char* name) { return dynamic_cast<Particles*>(bgChild(name))->isActive(); };
        EXPECT_TRUE(burst("particleStar1") && burst("particleStar2"));
        game.tap(centreOf("next"));
        std::vector<std::string> seen;
        for (size_t i = from; i < game.all().size(); ++i) {
            const auto& e = game.all()[i];
            if (e.ev == "anim" || e.ev == "scene" || e.ev == "particles") seen.push_back(e.ev + " " + e.str("name"));
            if (e.ev == "effect") seen.push_back("effect " + e.str("file"));
        }
        return seen;
    };
    const auto on = run(true);
    const auto off = run(false);
    std::vector<std::string> silent;
    for (const auto& e : on)
        if (e.rfind("effect ", 0) != 0) silent.push_back(e);
    EXPECT_EQ(off, silent) << "the same show and the same way on, without its sounds";
    EXPECT_EQ(on.size() - silent.size(), 4u) << "on: the cheer, two star sounds and the button's";
    EXPECT_NE(std::find(off.begin(), off.end(), "scene GamePlayScenceATMMoney"), off.end()) << "next went on";
}

TEST_F(LevelUpTest, EachButtonGoesWhereItSays) {
    struct Case {
        int number;
        const char* button;
        unsigned expected;  // scene number, or 0 for the map
    };
    const Case cases[] = {{4, "home", 0}, {4, "refresh", 4}, {4, "next", 5}, {9, "next", 10}, {10, "refresh", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " of scene " + std::to_string(c.number));
        finish(c.number);
        game.frames(6);
        size_t from = game.mark();
        game.tap(centreOf(c.button));
        EXPECT_FALSE(host->listener->isRegistered()) << "every listener is removed";
        EXPECT_EQ(effectFiles(from), std::vector<std::string>{"selection.mp3"});
        if (c.expected == 0) {
            auto scenes = game.events("scene", from);
            ASSERT_EQ(scenes.size(), 1u);
            EXPECT_EQ(scenes[0].str("name"), "GamePlaySceneSelection");
            EXPECT_EQ(scenes[0].str("fade"), "0.5");
        } else {
            EXPECT_EQ(shelltest::dispatched(game, from), std::vector<unsigned>{c.expected});
        }
        game.frames(20);  // let any fade end before the next case
    }
}

TEST_F(LevelUpTest, NextToASceneNotBuiltKeepsThePopupWorking) {
    navigation::setScene(5, nullptr);
    finish(4);
    game.frames(6);
    size_t from = game.mark();
    game.tap(centreOf("next"));
    EXPECT_TRUE(host->listener->isRegistered()) << "the popup's listeners stay";
    EXPECT_TRUE(game.events("scene", from).empty());
    EXPECT_TRUE(game.events("effect", from).empty());
    game.tap(centreOf("home"));
    auto scenes = game.events("scene", from);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].str("name"), "GamePlaySceneSelection");
}

TEST_F(LevelUpTest, SceneTenHasNoNextButton) {
    finish(10);
    game.frames(6);
    EXPECT_FLOAT_EQ(bgChild("next")->getScale(), 0.0f);
    size_t from = game.mark();
    size_t listeners = EventDispatcher::instance().listenerCount();
    // Where the next button was drawn before it was shrunk.
    Node* next = bgChild("next");
    Vec2 where = next->getParent()->convertToWorldSpace(next->getPosition());
    game.tap(where);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), listeners);
    EXPECT_TRUE(effectFiles(from).empty());
    EXPECT_TRUE(shelltest::dispatched(game, from).empty());
    game.tap(centreOf("home"));
    auto scenes = game.events("scene", from);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].str("name"), "GamePlaySceneSelection");
}

TEST_F(LevelUpTest, TapOutsideEveryBoxKeepsTheListeners) {
    finish(1);
    game.frames(6);
    size_t from = game.mark();
    size_t listeners = EventDispatcher::instance().listenerCount();
    ASSERT_GT(listeners, 0u);
    for (Vec2 p : {Vec2(20, 20), Vec2(480, 320), centreOf("levelNo")}) game.tap(p);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), listeners);
    EXPECT_TRUE(effectFiles(from).empty());
    EXPECT_TRUE(game.events("scene", from).empty());
    // Still alive: a button works afterwards.
    game.tap(centreOf("refresh"));
    EXPECT_EQ(shelltest::dispatched(game, from), std::vector<unsigned>{1});
}

TEST_F(LevelUpTest, DispatchOutsideOneToTenDoesNothing) {
    finish(1);
    size_t from = game.mark();
    for (unsigned n : {0u, 11u, 4000000000u}) LevelUp::runSceneNumber(n);
    game.frames(2);
    EXPECT_TRUE(game.events("scene", from).empty());
    EXPECT_TRUE(game.events("log", from).empty()) << game.describe({"log"}, from);
}

}  // namespace
