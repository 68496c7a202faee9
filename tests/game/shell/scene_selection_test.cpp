// The map: what it builds, its entry show, a map button's dispatch, two
// fingers (the first wins), the touch lock (map buttons obey it, the home
// button does not), and the home button.
#include "game/shell/scene_selection.h"

#include <gtest/gtest.h>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/particles.h"
#include "engine/stage.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/menu.h"
#include "shell_support.h"
#include "support/game_harness.h"

using namespace engine;

namespace {

class SelectionTest : public ::testing::Test {
protected:
    shelltest::StandInScenes standIns;
    bvtest::GameHarness game;
    GamePlaySceneSelection* map = nullptr;

    void SetUp() override {
        game.setUpOnly();
        SettingsStore::instance().setBool("soundState", true);
        SettingsStore::instance().setBool("effectState", true);
        Stage::instance().runWithScene(GamePlaySceneSelection::createScene());
        map = shelltest::runningLayer<GamePlaySceneSelection>();
        ASSERT_NE(map, nullptr);
    }
    Vec2 button(int n) { return game.point("@bg/btn" + std::to_string(n)); }
    std::vector<std::string> effectFiles(size_t from) {
        std::vector<std::string> out;
        for (const auto& e : game.events("effect", from)) out.push_back(e.str("file"));
        return out;
    }
};

TEST_F(SelectionTest, BuildsTheMapAndItsShow) {
    EXPECT_TRUE(game.events("missing").empty()) << game.describe({"missing"});
    Node* hand = game.driver().findNode("Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->isVisible());
    // At construction: the hand loops, the plane flies, every cloud drifts.
    std::vector<std::string> built;
    for (const auto& e : game.events("anim")) built.push_back(e.str("file") + ":" + e.str("name"));
    std::vector<std::string> expected = {"ShoppingHand.csb:HandAni", "SelePlane.csb:AirPlaneAni"};
    for (int c = 0; c < 5; ++c) expected.push_back("cloud" + std::to_string(c) + ".csb:idle");
    EXPECT_EQ(built, expected);

    double entered = game.now();
    size_t from = game.mark();
    game.advance(3.5);
    struct Step {
        std::string what;
        double at;  // seconds after the entry transition finished
    };
    const std::vector<Step> expectedShow = {{"SelectionScence.csb:NoComing once", 1.0},
                                            {"SelectionTree1.csb:TreeAni loop", 1.0},
                                            {"SelectionTree2.csb:TreeAni loop", 1.0},
                                            {"SelectionScence.csb:NormalAni loop", 3.2},
                                            {"SelectionTree3.csb:TreeAni loop", 3.2}};
    auto show = game.events("anim", from);
    ASSERT_EQ(show.size(), expectedShow.size()) << game.describe({"anim"}, from);
    for (size_t i = 0; i < show.size(); ++i) {
        std::string what =
            show[i].str("file") + ":" + show[i].str("name") + (show[i].str("loop") == "true" ? " loop" : " once");
        EXPECT_EQ(what, expectedShow[i].what);
        EXPECT_NEAR(show[i].t - entered, expectedShow[i].at, 0.04) << what;
    }
}

TEST_F(SelectionTest, TouchTargetsAreFoundByName) {
    bvtest::expectTouchTargets(
        game.driver(), {"btn1", "btn2", "btn3", "btn4", "btn5", "btn6", "btn7", "btn8", "btn9", "btn10", "home"});
}

TEST_F(SelectionTest, MapButtonStartsItsScene) {
    size_t from = game.mark();
    Vec2 p = button(6);
    game.driver().down(1, p);
    game.frames(1);
    EXPECT_EQ(map->getChosenIndex(), 5);
    EXPECT_TRUE(map->isChoiceMade());
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
    EXPECT_FALSE(map->findDescendant("Hand")->isVisible());  // the map is fading out now
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"sounds/selection.mp3"});
    EXPECT_EQ(shelltest::dispatched(game, from), std::vector<unsigned>{6});
    Node* btn = map->findDescendant("btn6");
    auto* burst = dynamic_cast<Particles*>([&]() -> Node* {
        for (Node* n : map->getChildren())
            if (dynamic_cast<Particles*>(n)) return n;
        return nullptr;
    }());
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->isActive());
    EXPECT_EQ(burst->getPosition(), btn->getPosition());
    std::vector<std::string> logs;
    for (const auto& e : game.events("log", from)) logs.push_back(e.str("text"));
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[0], "touch is working");
    game.driver().up(1, p);
    game.frames(2);
}

TEST_F(SelectionTest, ButtonOfASceneNotBuiltKeepsTheMapWorking) {
    navigation::setScene(7, nullptr);
    size_t from = game.mark();
    game.tap(button(7));
    EXPECT_FALSE(map->isChoiceMade());
    EXPECT_GT(EventDispatcher::instance().listenerCount(), 0u) << "nothing may be left dead";
    EXPECT_TRUE(game.events("scene", from).empty());
    game.tap(button(1));
    auto asked = shelltest::dispatched(game, from);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.front(), 7u) << "logged as not built";
    EXPECT_EQ(asked.back(), 1u);
    EXPECT_EQ(game.events("scene", from).at(0).str("name"), "GamePlayScenceDateAsking");
}

TEST_F(SelectionTest, TwoFingersFirstTouchWins) {
    size_t from = game.mark();
    // Both fingers land in the same frame; the first is handled first.
    const Vec2 third = button(3), eighth = button(8);
    game.driver().down(1, third);
    game.driver().down(2, eighth);
    game.frames(2);
    EXPECT_EQ(shelltest::dispatched(game, from), std::vector<unsigned>{3});
    EXPECT_EQ(effectFiles(from).size(), 1u);
    // The first finger removed every listener, so the second reached no button:
    // the last index any handler saw is the first finger's.
    EXPECT_EQ(map->getChosenIndex(), 2);
    game.driver().up(1, third);
    game.driver().up(2, eighth);
    game.frames(2);
}

TEST_F(SelectionTest, LockStopsMapButtonsButNotHome) {
    SettingsStore::instance().setBool("touchState", false);
    size_t from = game.mark();
    size_t listeners = EventDispatcher::instance().listenerCount();
    game.tap(button(4));
    game.tap(button(2));
    EXPECT_EQ(map->getChosenIndex(), 1) << "remembered even while locked";
    EXPECT_FALSE(map->isChoiceMade());
    EXPECT_TRUE(shelltest::dispatched(game, from).empty());
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), listeners);
    EXPECT_TRUE(effectFiles(from).empty());

    game.tap("@home");
    auto scenes = game.events("scene", from);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].str("name"), "MainMenu");
    EXPECT_EQ(scenes[0].str("fade"), "0.5");
    ASSERT_FALSE(effectFiles(from).empty());
    EXPECT_EQ(effectFiles(from)[0], "sounds/selection.mp3");
}

TEST_F(SelectionTest, HomeStopsTheShowAndLeaves) {
    RefPtr<EventListenerTouchOneByOne> probe(EventListenerTouchOneByOne::create());
    EventDispatcher::instance().addEventListenerWithFixedPriority(probe.get(), 1, map);
    size_t from = game.mark();
    game.tap("@home");
    EXPECT_FALSE(probe->isRegistered()) << "every listener is removed";
    EXPECT_EQ(map->getNumberOfRunningActions(), 0u) << "the entry show was stopped";
    EXPECT_GE(game.events("effects_stop", from).size(), 1u);
    game.advance(1.0);
    // The show never resumed on the old map: no NoComing after the tap.
    for (const auto& e : game.events("anim", from)) EXPECT_NE(e.str("name"), "NoComing");
    auto entered = game.events("entered", from);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].str("name"), "MainMenu");
}

TEST_F(SelectionTest, NextButtonIsHiddenAndBandCoversTheTop) {
    Node* next = nullptr;
    Node* menu = nullptr;
    for (Node* n : map->getChildren())
        if (dynamic_cast<Menu*>(n) && n->getLocalZOrder() == 4) menu = n;
    ASSERT_NE(menu, nullptr);
    for (Node* item : menu->getChildren())
        if (!item->isVisible()) next = item;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getPosition(), Vec2(880, 60));
    size_t from = game.mark();
    game.tap(Vec2(880, 60) + Vec2(-25, 0));  // left part of next, clear of the sound button
    EXPECT_TRUE(game.events("scene", from).empty());
}

}  // namespace
