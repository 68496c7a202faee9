// The headless program played from launch through the map to the level-complete
// popup of scene 2, the spa (tests/playthroughs/spa.script), its trace read back:
// the scenes in order, every step in its turn, the rubs' sounds, the ending's
// timing, the popup's next button, the screenshots, and not one `missing` event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

class SpaPlaythrough : public bvtest::PlaythroughSuite<SpaPlaythrough> {
public:
    static constexpr const char* kScript = "spa.script";
};

TEST_F(SpaPlaythrough, RunsFromLaunchThroughTheMapToThePopupOfSceneTwoAndOn) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    {  // through the scenes in order, the popup's next button opening scene 3
        EXPECT_EQ(run->scenes(),
                  (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                            "GamePlaySceneSelection", "GamePlayScenceSpa", "GamePlayScenceManiCure"}));
    }
    {  // every step in its turn
        double last = when("entered", "GamePlayScenceSpa");
        ASSERT_GT(last, 0);
        for (const char* step :
             {"shampooAni", "workingAni3", "ShowerCome", "DryerAir", "MaskBruhsComing", "MaskBruhsOut", "ButtonOut",
              "BrushOnWax", "BrushOut", "Stripworking1", "Stripworking2", "TickAni"}) {
            const double at = when("anim", step, last);
            EXPECT_GT(at, last) << step;
            if (at > last) last = at;
        }
        EXPECT_GT(when("anim", "ShowerCome", when("anim", "MaskBruhsOut")), 0) << "the shower a second time";
    }
    {  // each rub sounded on its way
        EXPECT_GE(run->count("effect", "sounds/shampoo-sponge-rub.mp3"), 6);
        EXPECT_GE(run->count("effect", "sounds/face-mask-sponge.mp3"), 4);
        EXPECT_GE(run->count("effect", "sounds/wax-apply.mp3"), 4);
    }
    {  // the ending: the book ticks with the closing sound, the popup 4.1 s later
        const double tick = when("anim", "TickAni");
        ASSERT_GT(tick, 0);
        EXPECT_NEAR(when("anim", "Stripworking2") + 10.7, tick, 1e-3);
        EXPECT_NEAR(when("effect", "sounds/after-hand-strips-working.mp3"), tick, 1e-3);
        EXPECT_NEAR(when("effect", "sounds/tick-sound.mp3"), tick, 1e-3);
        EXPECT_NEAR(when("anim", "enter", tick) - tick, 4.1 + 1.0 / 30, 1e-3);
    }
    {  // every step left a screenshot
        for (const char* shot : {"spa_shampoo_due.png",
                                 "spa_shampoo.png",
                                 "spa_sponge_due.png",
                                 "spa_sponge_done.png",
                                 "spa_shower.png",
                                 "spa_dryer_due.png",
                                 "spa_dryer.png",
                                 "spa_mask_pot_due.png",
                                 "spa_mask_brush_due.png",
                                 "spa_mask_done.png",
                                 "spa_second_shower_due.png",
                                 "spa_second_shower.png",
                                 "spa_wax_pot_due.png",
                                 "spa_wax_brush_due.png",
                                 "spa_wax_rubbing.png",
                                 "spa_wax_done.png",
                                 "spa_strip_due.png",
                                 "spa_first_strip.png",
                                 "spa_second_strip_due.png",
                                 "spa_second_strip.png",
                                 "spa_tick.png",
                                 "spa_popup.png"})
            EXPECT_TRUE(run->hasShot(shot)) << shot;
    }
    EXPECT_EQ(run->missing(), "");
}

}  // namespace
