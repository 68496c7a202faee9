// The headless program played from launch through the map to the
// level-complete popup of scene 8 (tests/playthroughs/shopping.script), its
// trace read back: the scenes in order, the nine goods dropped into the
// trolley, the curtain between the deliveries, the till and the scanner, the
// popup, every phase's screenshot, and not one `missing` event from the pack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

// A run of the program takes about a second: its checks share one test.
TEST(ShoppingPlaythrough, RunsFromLaunchThroughTheMapToThePopupOfSceneEight) {
    bvtest::TempDir dir;
    const bvtest::PlaythroughRun run = bvtest::runPlaythrough("shopping.script", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                      "GamePlaySceneSelection", "GamePlayScenceShopping"}));
    std::vector<std::string> drops, deliveries;
    for (const auto& e : run.all("anim")) {
        if (e.str("file") == "ShoppingTroylee.csb") drops.push_back(e.str("name"));
        const bool shop = e.str("file") == "Shopping.csb" || e.str("file") == "ShoppingPayment.csb";
        if (shop && (e.str("name").find("Curtin") != std::string::npos ||
                     e.str("name").find("ThingComing") != std::string::npos))
            deliveries.push_back(e.str("name"));
    }
    EXPECT_EQ(drops, (std::vector<std::string>{"DropItem1", "DropItem2", "DropItem3", "DropItem4", "DropItem5",
                                               "DropItem6", "DropItem7", "DropItem8", "DropItem9"}));
    EXPECT_EQ(deliveries, (std::vector<std::string>{"FirstThingComing", "MoveCurtin1", "SecondThingComing",
                                                    "MoveCurtin2", "ThirdThingComing", "ThingComing"}));
    const double landed = run.when("anim", "DropItem9");
    EXPECT_NEAR(run.when("anim", "ThingComing") - landed, 3.2, 1e-3);
    const double scanned = run.when("anim", "ScanBox");
    ASSERT_GT(scanned, landed + 5.2 - 1e-3) << "the scanner answers once it is ready";
    EXPECT_NEAR(run.when("anim", "TickAni", scanned) - scanned, 3.3, 1e-3);
    EXPECT_NEAR(run.when("anim", "enter", scanned) - scanned, 7.4 + 1.0 / 30, 1e-3) << "the popup for scene 8";
    for (const char* shot : {"shop_first_goods.png", "shop_dragging.png", "shop_second_delivery.png",
                             "shop_third_delivery.png", "shop_till.png", "shop_tick.png", "shop_popup.png"})
        EXPECT_TRUE(run.hasShot(shot)) << shot;
    EXPECT_EQ(run.missing(), "");
}

}  // namespace
