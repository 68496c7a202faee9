// The main menu: what it builds, its entering steps in order, the idle show's
// timetable, the play and more-fun buttons (both at once where their boxes
// overlap), and the pupils following the finger.
#include "game/shell/main_menu.h"

#include <gtest/gtest.h>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/scene.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/menu.h"
#include "game/ads/main_ad.h"
#include "shell_support.h"
#include "support/game_harness.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 30.0;

class MainMenuTest : public ::testing::Test {
protected:
    bvtest::GameHarness game;
    MainMenu* menu = nullptr;
    size_t sceneIndex = 0;  // index of the MainMenu scene event
    double entered = 0;

    void SetUp() override {
        game.launch();
        game.until("scene", {{"name", "MainMenu"}}, 10);
        for (size_t i = 0; i < game.all().size(); ++i)
            if (game.all()[i].ev == "scene" && game.all()[i].str("name") == "MainMenu") sceneIndex = i;
        entered = game.until("entered", {{"name", "MainMenu"}}).t;
        menu = shelltest::runningLayer<MainMenu>();
        ASSERT_NE(menu, nullptr);
    }
    Rect box(const std::string& name) { return game.driver().findNode(name)->getBoundingBox(); }
    std::vector<Vec2> pupilPositions() {
        std::vector<Vec2> out(3);
        for (int i = 0; i < 3; ++i) out[i] = menu->getPupil(i)->getPosition();
        return out;
    }
    std::vector<Vec2> rests() {
        std::vector<Vec2> out(3);
        for (int i = 0; i < 3; ++i) out[i] = menu->getPupilRest(i);
        return out;
    }
    // Waits until the overlay's start-up has let go of the touch lock, and closes its privacy note.
    void waitForTouch() {
        for (int i = 0; i < 60 && !SettingsStore::instance().getBool("touchState", true); ++i) game.frames(1);
        game.advance(1.0);
        shelltest::closePrivacyNote(game);
    }
};

TEST_F(MainMenuTest, BuildsEveryPart) {
    EXPECT_TRUE(game.events("missing").empty()) << game.describe({"missing"});
    Scene* scene = Stage::instance().getRunningScene();
    ASSERT_NE(scene->getPhysicsWorld(), nullptr);
    bool edge = false, band = false, sound = false, overlay = false;
    for (Node* n : menu->getChildren()) {
        if (PhysicsBody* body = n->getPhysicsBody()) {
            edge = true;
            EXPECT_EQ(body->getSize(), Size(960, 840));
            EXPECT_FLOAT_EQ(body->getBorder(), 3.0f);
            EXPECT_EQ(n->getPosition(), Vec2(480, 420));
        }
        if (auto* s = dynamic_cast<Sprite*>(n); s && s->getImageFile() == "black.png") {
            band = true;
            EXPECT_EQ(n->getLocalZOrder(), 20);
            EXPECT_EQ(n->getPosition(), Vec2(0, 640));
            EXPECT_FLOAT_EQ(n->getScaleX(), 9.8f);
            EXPECT_FLOAT_EQ(n->getScaleY(), 10.0f);
        }
        if (n == menu->getSoundMenu()) {
            sound = true;
            EXPECT_EQ(menu->getSoundItem()->getPosition(), Vec2(750, 60));
        }
        if (dynamic_cast<mainAd*>(n)) {
            overlay = true;
            EXPECT_EQ(n->getLocalZOrder(), 30);
        }
    }
    EXPECT_TRUE(edge);
    EXPECT_TRUE(band);
    EXPECT_TRUE(sound);
    EXPECT_TRUE(overlay);
    for (int i = 0; i < 3; ++i) ASSERT_NE(menu->getPupil(i), nullptr) << i;
    EXPECT_EQ(pupilPositions(), rests());
    EXPECT_FLOAT_EQ(menu->getScaleY(), 1.0f);
}

TEST_F(MainMenuTest, TouchTargetsAreFoundByName) { bvtest::expectTouchTargets(game.driver(), {"Play", "moreFun"}); }

TEST_F(MainMenuTest, EntersInOrder) {
    // Construction (before the scene change): banners allowed, one random expression.
    std::vector<std::string> built;
    size_t from = sceneIndex;
    while (from > 0 && game.all()[from - 1].frame == game.all()[sceneIndex].frame) --from;
    int expressions = 0;
    for (size_t i = from; i < sceneIndex; ++i) {
        const auto& e = game.all()[i];
        if (e.ev == "effect" && e.str("file").rfind("sounds/expressions/", 0) == 0) ++expressions;
    }
    EXPECT_EQ(expressions, 1);

    // Entering the stage, in the same frame as the scene change: these steps in this order.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"music", "sounds/bg.mp3"},   {"setting", "bannerAllowed=true"}, {"setting", "isAdShowing=false"},
        {"setting", "isOnMain=true"}, {"bridge_out", "hideAd"},
    };
    const auto& all = game.all();
    size_t next = 0;
    std::vector<std::string> seen;
    for (size_t i = sceneIndex; i < all.size() && all[i].frame == all[sceneIndex].frame && next < steps.size(); ++i) {
        const auto& e = all[i];
        if (e.ev != steps[next].first) continue;
        std::string what = e.ev == "music"     ? e.str("file")
                           : e.ev == "setting" ? e.str("key") + "=" + e.str("value")
                                               : e.str("json");
        bool match = e.ev == "bridge_out" ? what.find("\"" + steps[next].second + "\"") != std::string::npos
                                          : what == steps[next].second;
        // isAdShowing is written by the overlay too; only the last write before isOnMain counts.
        if (match) {
            seen.push_back(e.ev + " " + what);
            ++next;
        }
    }
    EXPECT_EQ(next, steps.size()) << "seen: " << ::testing::PrintToString(seen) << "\n"
                                  << game.describe({"music", "setting", "bridge_out"}, sceneIndex);
    EXPECT_FALSE(SettingsStore::instance().getBool("isAdShowing", true) &&
                 !SettingsStore::instance().getBool("isOnMain"));
}

TEST_F(MainMenuTest, IdleShowTimetable) {
    size_t from = game.mark() - 1;
    while (from > 0 && game.all()[from - 1].t >= entered) --from;
    game.advance(19.0);
    struct Step {
        std::string what;
        double at;  // seconds after the entry transition finished
    };
    const std::vector<Step> expected = {
        {"effect sounds/welcome.mp3", 0.0},
        {"anim MainAni loop", 0.0},
        {"anim PlayAni loop", 0.0},
        {"anim BreathAni", 0.5},
        {"anim textComing", 0.5},
        {"anim BreatAni", 1.0},
        {"anim CommonAni", 2.8},
        {"anim HeadAni", 3.3},
        {"anim textAni loop", 3.7},
        {"effect sounds/girlbeaten.mp3 loop", 7.5},
        {"anim DrumBeat", 7.5},
        {"anim BothAni", 7.8},
        {"effects_stop", 12.5},
        {"anim BreatAni", 13.5},
        {"anim HeadAni", 15.8},
        {"anim BreathAni", 18.3},
    };
    std::vector<std::string> seen;
    std::vector<double> at;
    for (size_t i = from; i < game.all().size(); ++i) {
        const auto& e = game.all()[i];
        if (e.t < entered) continue;
        std::string what;
        if (e.ev == "anim" && e.str("file").rfind("mainAd", 0) != 0 && e.str("file").rfind("exitMenu", 0) != 0)
            what = "anim " + e.str("name");
        else if (e.ev == "effect")
            what = "effect " + e.str("file");
        else if (e.ev == "effects_stop")
            what = "effects_stop";
        else
            continue;
        if (e.str("loop") == "true") what += " loop";
        seen.push_back(what);
        at.push_back(e.t - entered);
    }
    std::vector<std::string> wanted;
    wanted.reserve(expected.size());
    for (const auto& s : expected) wanted.push_back(s.what);
    ASSERT_EQ(seen, wanted);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(at[i], expected[i].at, kFrame / 2) << seen[i];
}

TEST_F(MainMenuTest, TapInBothBoxesOpensTheStoreAndStartsTheStory) {
    waitForTouch();
    Rect play = box("Play"), more = box("moreFun");
    ASSERT_TRUE(play.intersectsRect(more)) << "the pack lays the two boxes over each other";
    Vec2 p((std::max(play.minX(), more.minX()) + std::min(play.maxX(), more.maxX())) / 2,
           (std::max(play.minY(), more.minY()) + std::min(play.maxY(), more.maxY())) / 2);
    size_t from = game.mark();
    game.tap(p);

    auto urls = game.events("url", from);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].str("url"), "market://search?q=pub:Fernlight");
    std::vector<std::string> sounds;
    int locks = 0;
    for (size_t i = from; i < game.all().size(); ++i) {
        const auto& e = game.all()[i];
        // The story is built by the third callback, right after "showAd": what it does is its own.
        if (e.ev == "bridge_out" && e.str("json").find("\"showAd\"") != std::string::npos) break;
        if (e.ev == "setting" && e.str("key") == "touchState") {
            EXPECT_EQ(e.str("value"), "false");
            ++locks;
        }
        if (e.ev == "effect") sounds.push_back(e.str("file"));
        if (e.ev == "effects_stop") sounds.push_back("stop");
        if (e.ev == "music") sounds.push_back("music " + e.str("file"));
        if (e.ev == "music_stop") sounds.push_back("music_stop");
    }
    EXPECT_EQ(sounds, (std::vector<std::string>{"stop", "sounds/selection.mp3", "stop", "sounds/selection.mp3",
                                                "music_stop", "music sounds/story-bg.mp3"}));
    EXPECT_EQ(locks, 2) << "locked before and after the listeners go";
    EXPECT_FALSE(SettingsStore::instance().getBool("isOnMain", true));
    bool showAd = false;
    for (const auto& e : game.events("bridge_out", from))
        showAd = showAd || e.str("json").find("\"showAd\"") != std::string::npos;
    EXPECT_TRUE(showAd);
    auto scenes = game.events("scene", from);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_TRUE(scenes[0].str("name") == "GamePlayScenceStory" || scenes[0].str("name") == "GamePlaySceneSelection")
        << scenes[0].toJson();
    EXPECT_EQ(scenes[0].str("fade"), "0.5");
}

TEST_F(MainMenuTest, PlayLeavesNothingRunningOnTheOldMenu) {
    waitForTouch();
    Rect play = box("Play"), more = box("moreFun");
    Vec2 p(play.minX() + 10, play.midY());
    ASSERT_FALSE(more.containsPoint(p));
    RefPtr<EventListenerTouchOneByOne> probe(EventListenerTouchOneByOne::create());
    EventDispatcher::instance().addEventListenerWithFixedPriority(probe.get(), 1, menu);
    RefPtr<Node> girl2 = game.driver().findNode("Girl2");
    size_t from = game.mark();
    game.tap(p);
    EXPECT_TRUE(game.events("url", from).empty());
    EXPECT_FALSE(probe->isRegistered()) << "every listener is removed";
    EXPECT_EQ(girl2->getNumberOfRunningActions(), 0u) << "no loop of the old menu may start again in the fade";
}

TEST_F(MainMenuTest, MoreFunAloneOpensTheStoreAndStays) {
    waitForTouch();
    Rect play = box("Play"), more = box("moreFun");
    Vec2 p(more.maxX() - 5, more.midY());
    ASSERT_FALSE(play.containsPoint(p));
    size_t listeners = EventDispatcher::instance().listenerCount();
    size_t from = game.mark();
    game.tap(p);
    ASSERT_EQ(game.events("url", from).size(), 1u);
    EXPECT_TRUE(game.events("scene", from).empty());
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), listeners);
    EXPECT_TRUE(SettingsStore::instance().getBool("touchState", false));
}

TEST_F(MainMenuTest, PupilsFollowTheFingerAndSnapBack) {
    waitForTouch();
    const Vec2 a(60, 600), b(900, 600);  // clear of every button
    game.driver().down(1, a);
    game.frames(1);
    auto atA = pupilPositions();
    for (int i = 0; i < 3; ++i) EXPECT_NE(atA[i], menu->getPupilRest(i)) << i;
    game.driver().move(1, b);
    game.frames(1);
    auto atB = pupilPositions();
    for (int i = 0; i < 3; ++i) EXPECT_NE(atB[i], atA[i]) << i;
    game.driver().up(1, b);
    game.frames(1);
    EXPECT_EQ(pupilPositions(), rests());
}

TEST_F(MainMenuTest, PupilsStayWhileTouchIsLocked) {
    waitForTouch();
    SettingsStore::instance().setBool("touchState", false);
    size_t from = game.mark();
    game.driver().down(1, Vec2(60, 600));
    game.frames(1);
    EXPECT_EQ(pupilPositions(), rests());
    game.driver().move(1, Vec2(900, 600));
    game.frames(1);
    EXPECT_EQ(pupilPositions(), rests());
    game.driver().up(1, Vec2(900, 600));
    game.frames(1);
    EXPECT_EQ(pupilPositions(), rests());
    // Taps on the buttons are ignored too.
    game.tap(box("Play").origin + Vec2(10, 10));
    EXPECT_TRUE(game.events("scene", from).empty());
    EXPECT_TRUE(game.events("url", from).empty());
}

}  // namespace
