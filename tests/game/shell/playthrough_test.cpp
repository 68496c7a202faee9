// The shell's playthrough script, run by the real headless program: it must
// finish, visit the screens in order on the splash's timetable, leave a
// screenshot of each, and name nothing the asset pack lacks.
#include "support/playthrough.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShellPlaythrough, SplashMenuMapAndBack) {
    bvtest::TempDir dir;
    const bvtest::PlaythroughRun run = bvtest::runPlaythrough("shell.script", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.missing(), "");
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                      "GamePlaySceneSelection", "MainMenu"}));
    const double splash = run.when("scene", "Splash");
    EXPECT_NEAR(splash, 0.4, 1e-3);
    EXPECT_NEAR(run.when("scene", "MainMenu") - splash, 6.0, 1e-3);
    for (const char* shot :
         {"shell_splash.png", "shell_menu_policy.png", "shell_menu.png", "shell_map.png", "shell_menu_again.png"})
        EXPECT_TRUE(run.hasShot(shot)) << shot;
}

}  // namespace
