// The headless program played from launch through the story intro and the map
// to the level-complete popup of scene 1 (tests/playthroughs/story_scene1.script),
// its trace read back: the scenes in order and on time, the story's music, the
// packing clips, the cut-scene, the tablet, the popup, the screenshots of every
// phase, and not one `missing` event from the pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

class StoryScene1Playthrough : public bvtest::PlaythroughSuite<StoryScene1Playthrough> {
public:
    static constexpr const char* kScript = "story_scene1.script";
};

// A run of the program takes a second or so: the checks of its trace share one test.
TEST_F(StoryScene1Playthrough, RunsFromLaunchThroughTheStoryAndTheMapToThePopupOfSceneOne) {
    {  // runs to the end of the script
        EXPECT_EQ(run->exitCode, 0) << run->output;
        EXPECT_GT(run->events.size(), 500u);
    }
    {  // goes through the scenes in order
        EXPECT_EQ(run->scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                           "GamePlaySceneSelection", "GamePlayScenceDateAsking",
                                                           "GamePlaySceneSelection"}));
    }
    {  // the story leaves 58 s after its entry, with the normal music
        double entered = when("entered", "GamePlayScenceStory");
        double left = when("scene", "GamePlaySceneSelection");
        ASSERT_GT(entered, 0);
        EXPECT_NEAR(left - entered, 58.0, 1e-3);
        EXPECT_NEAR(when("music", "sounds/story-bg.mp3"), entered - 0.5, 1.0) << "the menu started the story's music";
        EXPECT_NEAR(when("music", "sounds/bg.mp3", entered), left, 1e-3);
        int clips = 0;
        for (const auto& e : run->all("effect"))
            if (e.str("file").find("stpage/") != std::string::npos) ++clips;
        EXPECT_EQ(clips, 15);
    }
    {  // scene 1 packs the bag, then plays the cut-scene and the tablet
        std::vector<std::string> done;
        for (const auto& e : run->all("effect"))
            if (e.str("file").rfind("sounds/Datedone", 0) == 0) done.push_back(e.str("file").substr(15, 1));
        EXPECT_EQ(done, (std::vector<std::string>{"1", "2", "3", "4", "1", "2", "3", "4"}));
        double lastDrop = when("anim", "Drop9");
        ASSERT_GT(lastDrop, 0);
        EXPECT_NEAR(when("anim", "boyPop") - lastDrop, 1.0, 1e-3);
        EXPECT_NEAR(when("anim", "TabComing") - lastDrop, 24.2, 1e-3);
        for (const char* step : {"movepic1", "movepic2", "movepic3", "movepic4", "wriAni1", "wriAni2", "wriAni3",
                                 "wriAni4", "wriAni5", "wriAni6", "TabOut", "TickAni"})
            EXPECT_GT(when("anim", step), lastDrop) << step;
    }
    {  // and ends on the popup of scene 1
        double tick = when("anim", "TickAni");
        ASSERT_GT(tick, 0);
        EXPECT_NEAR(when("effect", "sounds/tick-sound.mp3"), tick, 1e-3);
        double popup = when("anim", "enter", tick);
        EXPECT_NEAR(popup - tick, 4.1 + 1.0 / 30, 1e-3);
        EXPECT_GT(when("effect", "congradulation.mp3"), tick);
    }
    {  // every phase left a screenshot
        for (const char* shot : {"story_page1.png", "story_page2.png", "story_page3.png", "map.png", "date_packing.png",
                                 "date_boy_asks.png", "date_girl_answers.png", "date_tablet.png", "date_message.png",
                                 "date_tick.png", "date_popup.png"})
            EXPECT_TRUE(run->hasShot(shot)) << shot;
    }
}

TEST_F(StoryScene1Playthrough, ThePackHasEverythingThePlaythroughNames) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    ASSERT_FALSE(run->events.empty());
    EXPECT_EQ(run->missing(), "");
}

}  // namespace
