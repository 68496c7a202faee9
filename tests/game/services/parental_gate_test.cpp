// The adult check in front of links out, on a plain screen carrying the exit
// overlay: holding its button three seconds opens the link once; a tap, an
// early lift, sliding off, a second finger do not; the close mark, the back
// key, ten seconds and leaving the screen open nothing and give the screen its
// touches and back key again; off, every link opens at once.
#include "game/services/parental_gate.h"

#include <gtest/gtest.h>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/scene.h"
#include "engine/stage.h"
#include "engine/storage/files.h"
#include "game/ads/exit_menu.h"
#include "game/ads/promotion_server.h"
#include "support/parental_gate_support.h"
#include "support/screens.h"

using namespace engine;
using bvtest::gateEvents;
using bvtest::openedUrls;

namespace {

// The length of one game frame. Touches and timers take effect on whole frames, so the tests count
// their margins in this unit.
constexpr double kFrame = 1.0 / 30.0;
const std::string kLink = "market://details?id=net.fernlight.Gated";

// Sets the gate against two rivals for input: a listener on the screen that counts each touch it
// receives, and an exit overlay that answers the back key. While a question is up neither may
// react, and afterwards both must work again.
class ParentalGateTest : public adstest::FeedTest {
protected:
    bvtest::PlainScreen* screen = nullptr;
    exitMenu* overlay = nullptr;
    int screenTouches = 0;

    void SetUp() override {
        FeedTest::SetUp();
        game::setFeedServer(bvtest::refusedUrl(""));
        // Effects are gated by this switch, and one test checks the gate's sounds.
        store().setBool("effectState", true);
        bvtest::setParentalGate(true);
        Scene* scene = Scene::create();
        screen = bvtest::PlainScreen::create();
        scene->addChild(screen);
        // The screen's own touches, to see whether any gets past the gate.
        auto* touches = EventListenerTouchOneByOne::create();
        touches->setSwallowTouches(true);
        touches->onTouchBegan = [this](Touch*, Event*) {
            ++screenTouches;
            return true;
        };
        EventDispatcher::instance().addEventListenerWithSceneGraphPriority(touches, screen);
        Stage::instance().runWithScene(scene);
        overlay = exitMenu::createExitMenu(nullptr, screen);
        ASSERT_NE(overlay, nullptr);
        screen->addChild(overlay, 100);
        // The overlay must have finished building before a test begins, or its work would run on
        // into the timed parts.
        settle();
        ASSERT_FALSE(overlay->isBuilding());
    }
    // Asks for the link and checks the gate came up for it.
    double ask(const std::string& url = kLink) {
        const size_t from = game.mark();
        // The gate comes up inside this call, before another frame runs, so the time returned
        // below is the moment it was shown.
        Stage::instance().openURL(url);
        EXPECT_NE(ParentalGate::current(), nullptr);
        EXPECT_EQ(gateEvents(game, from), (std::vector<std::string>{"shown " + url}));
        return game.now();
    }
    // The screen has its touches and back key again.
    void expectScreenWorks() {
        // Compared with the count so far, because a test may have touched the screen before.
        const int before = screenTouches;
        game.tap(Vec2(100, 100));
        EXPECT_EQ(screenTouches, before + 1) << "a tap reaches the screen";
        game.driver().keyBack();
        EXPECT_TRUE(overlay->isShown()) << "the back key opens the exit dialog";
        // A second back key closes the dialog again, and the wait lets it go, so a following case
        // starts with the overlay hidden.
        game.driver().keyBack();
        game.advance(0.6);
    }
};

TEST_F(ParentalGateTest, HoldingTheButtonThreeSecondsOpensTheLinkOnce) {
    const size_t from = game.mark();
    const double shown = ask();
    EXPECT_NE(game.driver().findNode("gateHold"), nullptr);
    game.advance(0.5);
    const Vec2 button = game.point("@gateHold");
    game.driver().down(0, button);
    game.frames(1);
    const double held = game.now();
    // The hold lasts three seconds, or 90 frames. Stopping one frame short leaves the progress at
    // about 89/90 = 0.989, with the link still closed; the single frame after the checks completes
    // it.
    game.advance(ParentalGate::kHoldSeconds - kFrame);
    ASSERT_NE(ParentalGate::current(), nullptr);
    EXPECT_TRUE(ParentalGate::current()->isHolding());
    EXPECT_GT(ParentalGate::current()->holdProgress(), 0.95f);
    EXPECT_TRUE(openedUrls(game, from).empty());
    game.frames(1);

    EXPECT_EQ(gateEvents(game, from), (std::vector<std::string>{"shown " + kLink, "passed " + kLink}));
    EXPECT_EQ(openedUrls(game, from), (std::vector<std::string>{kLink}));
    // Measured from the frame in which the touch was delivered, not from when the gate appeared
    // half a second earlier.
    EXPECT_NEAR(game.events("url", from).at(0).t - held, ParentalGate::kHoldSeconds, 1e-6);
    EXPECT_EQ(ParentalGate::current(), nullptr);
    EXPECT_EQ(game.driver().findNode("gateHold"), nullptr) << "the gate is gone";
    // The finger is still down when the gate goes away, so its lift arrives with nothing left to
    // receive it. Then a whole time limit passes, to catch a timer that outlived the gate.
    game.driver().up(0, button);
    game.advance(ParentalGate::kTimeoutSeconds);
    EXPECT_EQ(openedUrls(game, from).size(), 1u) << "opened once, not again on the lift or a timer";

    std::vector<std::string> sounds;
    for (const auto& e : game.events("effect", from)) sounds.push_back(e.str("file"));
    EXPECT_EQ(sounds, (std::vector<std::string>{"sounds/gate/ask-a-grown-up.mp3", "sounds/gate/passed.mp3"}));
    EXPECT_TRUE(game.events("setting", from).empty()) << "the gate writes no setting:\n"
                                                      << game.describe({"setting"}, from);
    EXPECT_TRUE(game.events("missing").empty()) << game.describe({"missing"});
    EXPECT_GT(game.now(), shown);
    expectScreenWorks();
}

TEST_F(ParentalGateTest, TouchesThatAreNotAHoldDoNotPass) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture and get the harness and
        // the button's position as arguments.
        void (*touch)(bvtest::GameHarness& game, Vec2 button);
    } cases[] = {
        {"a tap on the button", [](bvtest::GameHarness& g, Vec2 b) { g.tap(b); }},
        {"lifted a frame early",
         [](bvtest::GameHarness& g, Vec2 b) {
             g.driver().down(0, b);
             // The lift comes one frame before the hold would be complete, the latest moment at
             // which it must still count as too early.
             g.advance(ParentalGate::kHoldSeconds - kFrame);
             g.driver().up(0, b);
             g.frames(1);
         }},
        {"slid off the button",
         [](bvtest::GameHarness& g, Vec2 b) {
             g.driver().down(0, b);
             g.advance(1.0);
             // The finger leaves the button after one second but stays down for a full hold time
             // more. Time spent off the button must not count, and the gate must no longer report
             // a hold.
             g.driver().move(0, b + Vec2(0, 120));
             g.advance(ParentalGate::kHoldSeconds);
             g.driver().up(0, b + Vec2(0, 120));
             g.frames(1);
         }},
        {"began beside the button and slid onto it",
         [](bvtest::GameHarness& g, Vec2 b) {
             // A hold has to begin on the button. This finger then rests on it for half a second
             // longer than needed, and still nothing may start.
             g.driver().down(0, b + Vec2(0, 120));
             g.frames(1);
             g.driver().move(0, b);
             g.advance(ParentalGate::kHoldSeconds + 0.5);
             g.driver().up(0, b);
             g.frames(1);
         }},
        {"a second finger while holding",
         [](bvtest::GameHarness& g, Vec2 b) {
             g.driver().down(0, b);
             g.advance(1.0);
             // The second finger ends the hold under way, and the first one, though it never
             // moved, must not start a new one while both stay down.
             g.driver().down(1, Vec2(100, 100));
             g.advance(ParentalGate::kHoldSeconds);
             g.driver().up(1, Vec2(100, 100));
             g.driver().up(0, b);
             g.frames(1);
         }},
        {"two fingers down, one on the button",
         [](bvtest::GameHarness& g, Vec2 b) {
             // Here the other finger comes first, so the touch on the button must not begin a hold
             // at all.
             g.driver().down(1, Vec2(100, 100));
             g.frames(1);
             g.driver().down(0, b);
             g.advance(ParentalGate::kHoldSeconds + 0.5);
             g.driver().up(0, b);
             g.driver().up(1, Vec2(100, 100));
             g.frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = game.mark();
        ask();
        c.touch(game, game.point("@gateHold"));
        EXPECT_TRUE(openedUrls(game, from).empty());
        ASSERT_NE(ParentalGate::current(), nullptr) << "still asking";
        EXPECT_FALSE(ParentalGate::current()->isHolding());
        // The count runs over all the cases without a reset, so one touch leaking through in any
        // of them fails here.
        EXPECT_EQ(screenTouches, 0) << "no touch got past the gate";
        // Closing the gate ends the case. Left open, it would make the next ask fail, since a
        // second question is refused as busy.
        game.tap("@gateCross");
        EXPECT_EQ(gateEvents(game, from), (std::vector<std::string>{"shown " + kLink, "refused " + kLink + " close"}));
    }
    // A whole hold afterwards still passes: nothing above left the gate stuck.
    const size_t from = game.mark();
    ask();
    bvtest::holdGate(game);
    EXPECT_EQ(openedUrls(game, from), (std::vector<std::string>{kLink}));
}

TEST_F(ParentalGateTest, CloseBackAndTimeOpenNothingAndGiveTheScreenBack) {
    struct Case {
        const char* why;
        void (*answer)(bvtest::GameHarness& game);
        double after;  // seconds from the gate coming up to the answer
    } cases[] = {
        {"close", [](bvtest::GameHarness& g) { g.tap("@gateCross"); }, 2 * kFrame},
        {"back", [](bvtest::GameHarness& g) { g.driver().keyBack(); }, 2 * kFrame},
        {"timeout", [](bvtest::GameHarness& g) { g.advance(ParentalGate::kTimeoutSeconds); },
         ParentalGate::kTimeoutSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const size_t from = game.mark();
        const double shown = ask();
        c.answer(game);
        EXPECT_EQ(gateEvents(game, from),
                  (std::vector<std::string>{"shown " + kLink, "refused " + kLink + " " + c.why}));
        // Event 0 is the question and event 1 its refusal. The tolerance is far below a frame, so
        // an answer that came even one frame late would fail.
        EXPECT_NEAR(game.events("gate", from).at(1).t - shown, c.after, 1e-6);
        EXPECT_FALSE(overlay->isShown()) << "the gate took the back key, not the exit overlay";
        EXPECT_EQ(ParentalGate::current(), nullptr);
        EXPECT_EQ(screenTouches, 0);
        // The whole time limit passes once more after the refusal, to show that no timer left
        // behind opens the link.
        game.advance(ParentalGate::kTimeoutSeconds);
        EXPECT_TRUE(openedUrls(game, from).empty());
        expectScreenWorks();
        // expectScreenWorks has just tapped the screen on purpose, so the count goes back to zero
        // for the next case.
        screenTouches = 0;
    }
}

TEST_F(ParentalGateTest, ATimeLimitWaitsForAHoldInProgress) {
    const size_t from = game.mark();
    ask();
    // One second remains when the hold begins, so the limit runs out two seconds before the hold
    // is complete. It must not cut the hold short.
    game.advance(ParentalGate::kTimeoutSeconds - 1.0);
    bvtest::holdGate(game);
    EXPECT_EQ(gateEvents(game, from), (std::vector<std::string>{"shown " + kLink, "passed " + kLink}));
    EXPECT_EQ(openedUrls(game, from), (std::vector<std::string>{kLink}));
}

TEST_F(ParentalGateTest, OneQuestionAtATimeAndNoneOnceTheScreenIsGone) {
    const size_t from = game.mark();
    ask();
    const std::string second = "market://details?id=net.fernlight.Second";
    // A link asked for while a question is up is refused at once. It neither replaces the first
    // nor waits its turn, so the hold below opens only the first.
    Stage::instance().openURL(second);
    bvtest::holdGate(game);
    EXPECT_EQ(gateEvents(game, from),
              (std::vector<std::string>{"shown " + kLink, "refused " + second + " busy", "passed " + kLink}));
    EXPECT_EQ(openedUrls(game, from), (std::vector<std::string>{kLink}));

    // The screen is replaced while the gate is up: the question goes with it.
    const size_t later = game.mark();
    ask();
    Stage::instance().replaceScene(Scene::create(), 0.5);
    // Longer than the 0.5 s fade, so the old screen is gone by the time the events are read.
    game.advance(1.0);
    EXPECT_EQ(gateEvents(game, later), (std::vector<std::string>{"shown " + kLink, "refused " + kLink + " left"}));
    game.advance(ParentalGate::kTimeoutSeconds);
    EXPECT_TRUE(openedUrls(game, later).empty());
}

TEST_F(ParentalGateTest, OffEveryLinkOpensAtOnce) {
    bvtest::setParentalGate(false);
    const size_t from = game.mark();
    // Called directly, because ask would insist on a gate. No frame runs before the checks, so the
    // link must open within the call itself.
    Stage::instance().openURL(kLink);
    EXPECT_EQ(openedUrls(game, from), (std::vector<std::string>{kLink}));
    EXPECT_TRUE(game.events("gate", from).empty());
    EXPECT_EQ(ParentalGate::current(), nullptr);
    EXPECT_EQ(game.driver().findNode("parentalGate"), nullptr);
}

// A pack without the gate's scene file: the link is refused at once, and the
// screen keeps its touches (no invisible gate holds them).
TEST_F(ParentalGateTest, WithoutItsSceneFileTheLinkIsRefusedAtOnce) {
    bvtest::TempDir emptyPack;
    // The root changes only after SetUp has built the screen and overlay, so the gate's scene file
    // is the one found missing, at the moment the link is asked for.
    engine::Files::instance().setRootPath(emptyPack.path());
    const size_t from = game.mark();
    Stage::instance().openURL(kLink);
    EXPECT_EQ(gateEvents(game, from), (std::vector<std::string>{"refused " + kLink + " no gate"}));
    EXPECT_FALSE(game.events("missing", from).empty());
    EXPECT_EQ(ParentalGate::current(), nullptr);
    game.tap(Vec2(100, 100));
    EXPECT_EQ(screenTouches, 1);
    game.advance(ParentalGate::kTimeoutSeconds);
    EXPECT_TRUE(openedUrls(game, from).empty());
}

}  // namespace
