// The headless program played from launch with the back key on the main menu,
// the story, the map and scene 1 (tests/playthroughs/back_key.script), its
// trace read back: on each the exit dialog comes in and its "no" sends it out,
// the game stays where it was, and the pack has everything the dialog asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

TEST(BackKeyPlaythrough, TheExitDialogComesAndGoesOnEveryScreenThatOwnsTheKey) {
    bvtest::TempDir dir;
    const bvtest::PlaythroughRun run = bvtest::runPlaythrough("back_key.script", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                      "GamePlaySceneSelection", "GamePlayScenceDateAsking"}));
    std::vector<std::string> dialog;  // the screen entered last, then the dialog's animations there
    std::string screen;
    for (const auto& e : run.events) {
        if (e.ev == "entered") screen = e.str("name");
        if (e.ev == "anim" && e.str("file") == "exitMenu.csb") dialog.push_back(screen + " " + e.str("name"));
    }
    EXPECT_EQ(dialog, (std::vector<std::string>{"MainMenu exitIn", "MainMenu exitOut", "GamePlayScenceStory exitIn",
                                                "GamePlayScenceStory exitOut", "GamePlaySceneSelection exitIn",
                                                "GamePlaySceneSelection exitOut", "GamePlayScenceDateAsking exitIn",
                                                "GamePlayScenceDateAsking exitOut"}));
    EXPECT_TRUE(run.all("exit").empty()) << "no one said yes";
    EXPECT_EQ(run.missing(), "");
}

}  // namespace
