// The headless program played from launch through the map to the level-complete
// popup of scene 3, manicure and pedicure (tests/playthroughs/mani_cure.script),
// its trace read back: the scenes in order, every step in its turn, the clipper
// of both cuts, the ending's timing, the screenshots, and not one `missing` event.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

class ManiCurePlaythrough : public bvtest::PlaythroughSuite<ManiCurePlaythrough> {
public:
    static constexpr const char* kScript = "mani_cure.script";
};

TEST_F(ManiCurePlaythrough, RunsFromLaunchThroughTheMapToThePopupOfSceneThreeAndBack) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    {  // through the scenes in order, the popup's home button back to the map
        EXPECT_EQ(run->scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                           "GamePlaySceneSelection", "GamePlayScenceManiCure",
                                                           "GamePlaySceneSelection"}));
    }
    {  // every step in its turn
        double last = when("entered", "GamePlayScenceManiCure");
        ASSERT_GT(last, 0);
        for (const char* step :
             {"sounds/mask-done.mp3", "SponageComing", "SponageAni", "workAniAgian2", "NailCutterAni1",
              "NailCutterAni2", "RemoveHand", "NewButtonComing", "BgComing", "MachineAni1", "MachineAni2", "MachinOut",
              "sounds/when-nail-polish-remov.mp3", "sounds/nail-polish-apply.mp3", "TickAni"}) {
            const double at = std::max(when("anim", step, last), when("effect", step, last));
            EXPECT_GT(at, last) << step;
            if (at > last) last = at;
        }
    }
    {  // the clipper snaps five times in each cut, and not after
        double lastSnap = 0;
        for (const auto& e : run->all("effect"))
            if (e.str("file") == "sounds/Nails-cutter.mp3") lastSnap = e.t;
        EXPECT_EQ(run->count("effect", "sounds/Nails-cutter.mp3"), 10);
        EXPECT_NEAR(lastSnap - when("anim", "NailCutterAni2"), 6.9, 1e-3);
    }
    {  // the ending: the book ticks, the popup 4.1 s later
        const double tick = when("anim", "TickAni");
        ASSERT_GT(tick, 0);
        EXPECT_NEAR(when("effect", "sounds/nail-polish-apply.mp3") + 2.0, tick, 1e-3);
        EXPECT_NEAR(when("effect", "sounds/tick-sound.mp3"), tick, 1e-3);
        EXPECT_NEAR(when("anim", "enter", tick) - tick, 4.1 + 1.0 / 30, 1e-3);
    }
    {  // every step left a screenshot
        for (const char* shot :
             {"mani_mask_due.png", "mani_mask_done.png", "mani_sponge_due.png", "mani_rinse.png",
              "mani_second_sponge_due.png", "mani_cut_due.png", "mani_first_cut.png", "mani_second_cut.png",
              "mani_feet_due.png", "mani_germs_due.png", "mani_germs.png", "mani_remover_due.png",
              "mani_polish_due.png", "mani_polish_done.png", "mani_tick.png", "mani_popup.png"})
            EXPECT_TRUE(run->hasShot(shot)) << shot;
    }
    EXPECT_EQ(run->missing(), "");
}

}  // namespace
