// The headless program played from launch through the map to the
// level-complete popup of scene 7 (tests/playthroughs/food_court.script), its
// trace read back: the scenes in order, the menu card's eight ticks, the eight
// dishes eaten as the bubble asked, the popup, every phase's screenshot, and
// not one `missing` event from the pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

// A run of the program takes about a second: its checks share one test.
TEST(FoodCourtPlaythrough, RunsFromLaunchThroughTheMapToThePopupOfSceneSeven) {
    bvtest::TempDir dir;
    const bvtest::PlaythroughRun run = bvtest::runPlaythrough("food_court.script", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                      "GamePlaySceneSelection", "GamePlayScenceFoodCourt"}));
    const double entered = run.when("entered", "GamePlayScenceFoodCourt");
    ASSERT_GT(entered, 0);
    EXPECT_NEAR(run.when("anim", "MenuComing") - entered, 8.1, 1e-3);
    std::vector<std::string> ticks, meals;
    for (const auto& e : run.all("anim")) {
        if (e.str("file") == "EatingMenu.csb" && e.str("name").rfind("TickAni", 0) == 0) ticks.push_back(e.str("name"));
        if (e.str("file") == "Eating.csb" &&
            (e.str("name").rfind("girlEat", 0) == 0 || e.str("name").rfind("boyeat", 0) == 0))
            meals.push_back(e.str("name"));
    }
    EXPECT_EQ(ticks, (std::vector<std::string>{"TickAni1", "TickAni2", "TickAni3", "TickAni4", "TickAni5", "TickAni6",
                                               "TickAni7", "TickAni8"}));
    EXPECT_EQ(meals, (std::vector<std::string>{"girlEat1", "girlEat2", "girlEat3", "girlEat4", "boyeat1", "boyeat2",
                                               "boyeat3", "boyeat4"}));
    const double tick = run.when("anim", "TickAni", run.when("anim", "boyeat4"));
    ASSERT_GT(tick, 0);
    EXPECT_NEAR(run.when("effect", "sounds/eatlast.mp3"), tick, 1e-3);
    EXPECT_NEAR(run.when("anim", "enter", tick) - tick, 4.1 + 1.0 / 30, 1e-3) << "the popup for scene 7";
    for (const char* shot : {"food_greeting.png", "food_menu.png", "food_girl_orders.png", "food_boy_page.png",
                             "food_bubble.png", "food_dishes.png", "food_boys_turn.png", "food_last_dish.png",
                             "food_goodbye.png", "food_tick.png", "food_popup.png"})
        EXPECT_TRUE(run.hasShot(shot)) << shot;
    EXPECT_EQ(run.missing(), "");
}

}  // namespace
