// The headless program played from launch through the map to the
// level-complete popup of scene 9 (tests/playthroughs/movie.script), its trace
// read back: the scenes in order, the popcorn, the drink, the tablet's three
// pictures, the film's music and the common music after it, the popup, every
// phase's screenshot, and not one `missing` event from the pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

// A run of the program takes about a second: its checks share one test.
TEST(MoviePlaythrough, RunsFromLaunchThroughTheMapToThePopupOfSceneNine) {
    bvtest::TempDir dir;
    const bvtest::PlaythroughRun run = bvtest::runPlaythrough("movie.script", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                      "GamePlaySceneSelection", "GamePlayScenceMovie"}));
    const double entered = run.when("entered", "GamePlayScenceMovie");
    ASSERT_GT(entered, 0);
    double last = entered;
    for (const char* step : {"PopConBgComing", "PopDrop1", "PopDrop2", "JucieBgComing", "jucieDrop", "TabComing",
                             "movepic1", "movepic2", "movepic3", "TabOut", "idle0", "work0"}) {
        const double at = run.when("anim", step, last);
        EXPECT_GT(at, last) << step << " in its turn";
        last = at;
    }
    const double film = run.when("anim", "work0", entered);
    EXPECT_NEAR(run.when("music", "sounds/moviebg.mp3", entered), film, 1e-3);
    EXPECT_NEAR(run.when("music", "sounds/bg.mp3", film) - film, 3.0, 1e-3);
    EXPECT_NEAR(run.when("anim", "TickAni", film) - film, 7.0, 1e-3);
    EXPECT_NEAR(run.when("anim", "enter", film) - film, 11.1 + 1.0 / 30, 1e-3) << "the popup for scene 9";
    for (const char* shot : {"movie_boy_talks.png", "movie_counter.png", "movie_popcorn.png", "movie_girl_talks.png",
                             "movie_drink.png", "movie_filling.png", "movie_tablet.png", "movie_screen.png",
                             "movie_film.png", "movie_tick.png", "movie_popup.png"})
        EXPECT_TRUE(run.hasShot(shot)) << shot;
    EXPECT_EQ(run.missing(), "");
}

}  // namespace
