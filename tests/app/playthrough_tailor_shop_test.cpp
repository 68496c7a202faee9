// The headless program played from launch through the map to the level-complete
// popup of scene 5 (tests/playthroughs/tailor_shop.script), its trace read back:
// the dresses, the measuring, the cutting, the five designs, the spray and the
// iron, the popup, a screenshot of every phase, and no `missing` event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

class TailorShopPlaythrough : public bvtest::PlaythroughSuite<TailorShopPlaythrough> {
public:
    static constexpr const char* kScript = "tailor_shop.script";
};

TEST_F(TailorShopPlaythrough, RunsFromLaunchThroughTheMapToThePopupOfSceneFive) {
    {  // runs to the end of the script, through the scenes in order
        ASSERT_EQ(run->exitCode, 0) << run->output;
        EXPECT_EQ(run->scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                           "GamePlaySceneSelection", "GamePlayScenceTailorShop"}));
    }
    const double entered = when("entered", "GamePlayScenceTailorShop");
    ASSERT_GT(entered, 0);
    {  // two dresses go back, the third is taken, the girl is measured
        EXPECT_NEAR(when("anim", "TableComing") - entered, 10.4, 1e-3);
        const double out2 = when("anim", "DressOut2");
        EXPECT_GT(out2, when("anim", "DressOut1"));
        EXPECT_GT(when("anim", "DressComing3"), out2);
        const double measure = when("effect", "sounds/start-measurement.mp3");
        EXPECT_GT(measure, out2);
        EXPECT_GT(when("effect", "sounds/while-measurement.mp3"), measure);
    }
    {  // the cloth is cut and the five designs go on one after another
        const double cut = when("anim", "DressCutting");
        ASSERT_GT(cut, 0);
        EXPECT_EQ(run->count("effect", "sounds/design-apply.mp3"), 5);
        double previous = cut;
        for (int k = 1; k <= 4; ++k) {
            const double rad = when("effect", "sounds/tailrrad" + std::to_string(k) + ".mp3");
            EXPECT_GT(rad, previous) << k;
            previous = rad;
        }
    }
    {  // the spray, then the iron with its steam, then the popup
        const double spray = when("anim", "itemworking1");
        ASSERT_GT(spray, 0);
        const double steam = when("effect", "sounds/iron-sound.mp3");
        EXPECT_GT(steam, spray);
        const double tick = when("anim", "TickAni");
        EXPECT_GT(tick, steam);
        EXPECT_NEAR(when("anim", "itemout2") - tick, -3.0, 1e-3);
        EXPECT_NEAR(when("anim", "enter", tick) - tick, 4.1 + 1.0 / 30, 1e-3);
        EXPECT_GT(when("effect", "congradulation.mp3"), tick);
    }
    for (const char* shot : {"tailor_box.png", "tailor_dress_taken.png", "tailor_measure.png", "tailor_measuring.png",
                             "tailor_scissor.png", "tailor_cutting.png", "tailor_designs.png", "tailor_design5.png",
                             "tailor_spray.png", "tailor_iron.png", "tailor_tick.png", "tailor_popup.png"})
        EXPECT_TRUE(run->hasShot(shot)) << shot;
}

TEST_F(TailorShopPlaythrough, ThePackHasEverythingThePlaythroughNames) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    ASSERT_FALSE(run->events.empty());
    EXPECT_EQ(run->missing(), "");
}

}  // namespace
