// The headless program played from launch through the map to the level-complete
// popup of scene 6 (tests/playthroughs/atm_money.script), its trace read back:
// the bell, the twelve coins with a miss, the group sounds, the card and the
// cash, the popup, a screenshot of every phase, and no `missing` event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

class ATMMoneyPlaythrough : public bvtest::PlaythroughSuite<ATMMoneyPlaythrough> {
public:
    static constexpr const char* kScript = "atm_money.script";
};

TEST_F(ATMMoneyPlaythrough, RunsFromLaunchThroughTheMapToThePopupOfSceneSix) {
    {  // runs to the end of the script, through the scenes in order
        ASSERT_EQ(run->exitCode, 0) << run->output;
        EXPECT_EQ(run->scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                           "GamePlaySceneSelection", "GamePlayScenceATMMoney"}));
    }
    const double entered = when("entered", "GamePlayScenceATMMoney");
    ASSERT_GT(entered, 0);
    {  // the bell rings at 8.2 s; the coins come 15 s after it is tapped
        EXPECT_NEAR(when("anim", "BellAni") - entered, 8.2, 1e-3);
        const double rung = when("anim", "DoorOpen", entered + 8.2) - 1.0;
        EXPECT_NEAR(when("anim", "CashEnterShow") - rung, 14.0, 1e-3);
    }
    {  // twelve coins in (one missed its slot first), each group heard once
        EXPECT_EQ(run->count("effect", "sounds/coin-drop.mp3"), 12);
        EXPECT_EQ(run->count("effect", "sounds/atmsound1.mp3"), 1);
        EXPECT_EQ(run->count("effect", "sounds/atmsound2.mp3"), 1);
        EXPECT_EQ(run->count("effect", "sounds/atmgirpop2.mp3"), 1);
        EXPECT_GT(when("effect", "sounds/atmsound2.mp3"), when("effect", "sounds/atmsound1.mp3"));
    }
    {  // the card, the cash, the popup
        const double card = when("anim", "CardGoingInATm");
        ASSERT_GT(card, when("effect", "sounds/card-insert.mp3"));
        const double cash = when("anim", "RuppeinPocket");
        EXPECT_GT(cash, card + 6.2);
        const double tick = when("anim", "TickAni");
        EXPECT_NEAR(tick - cash, 3.0, 1e-3);
        EXPECT_NEAR(when("effect", "sounds/Atmat-last.mp3"), tick, 1e-3);
        EXPECT_NEAR(when("anim", "enter", tick) - tick, 4.1 + 1.0 / 30, 1e-3);
    }
    for (const char* shot : {"atm_bell.png", "atm_coins.png", "atm_coins_placed.png", "atm_card.png", "atm_cash.png",
                             "atm_tick.png", "atm_popup.png"})
        EXPECT_TRUE(run->hasShot(shot)) << shot;
}

TEST_F(ATMMoneyPlaythrough, ThePackHasEverythingThePlaythroughNames) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    ASSERT_FALSE(run->events.empty());
    EXPECT_EQ(run->missing(), "");
}

}  // namespace
