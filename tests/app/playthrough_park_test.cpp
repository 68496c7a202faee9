// The headless program played from launch through the map to the park
// (tests/playthroughs/park.script), its trace read back: every step in order
// and on time, the camera taking the photo, the photo screen ending the date,
// its save putting the photo in the desktop gallery, home to the main menu,
// the screenshots, and not one `missing` event from the pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

TEST(ParkPlaythrough, RunsTheDatesLastStopToThePhotoScreen) {
    bvtest::TempDir dir;
    const bvtest::PlaythroughRun run = bvtest::runPlaythrough("park.script", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.scenes(),
              (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory", "GamePlaySceneSelection",
                                        "GamePlayScencePark", "GamePlaySceneSnapShot", "MainMenu"}));
    {  // the steps, in order
        double last = run.when("entered", "GamePlayScencePark");
        for (const char* step :
             {"GirlGoing", "GirlSwing", "BoyPopComing", "ChoBgCome", "Chomove1", "Chomove2", "girlPopComing",
              "ConComing", "Conworking1", "Conworking2", "Conworking3", "IceCreamBgComing", "moveIce1", "moveIce2",
              "moveIce3", "moveIce4", "moveIce5", "IceCreamBgOut"}) {
            const double at = run.when("anim", step, last);
            EXPECT_GT(at, last) << step;
            last = at;
        }
        EXPECT_NEAR(run.when("anim", "ChoAni1") - run.when("anim", "GirlSwing"), 14.3, 1e-3);
        EXPECT_NEAR(run.when("anim", "ConANi1") - run.when("anim", "Chomove2"), 12.2, 1e-3);
    }
    {  // the camera: the photo, then the photo screen through a 0.8 s fade
        double photo = -1;
        for (const auto& e : run.all("capture"))
            if (e.str("file") == "GalleryImageName.png" && e.get("ok")->asBool() && photo < 0) photo = e.t;
        ASSERT_GT(photo, 0);
        for (const auto& e : run.all("scene"))
            if (e.str("name") == "GamePlaySceneSnapShot") {
                EXPECT_NEAR(e.t, photo, 1e-3);
                EXPECT_EQ(e.str("fade"), "0.8");
            }
    }
    {  // save hands the photo to the gallery once
        int saves = 0;
        for (const auto& e : run.all("bridge_out")) saves += e.str("json") == R"({"calling_method_name":"savePhoto"})";
        EXPECT_EQ(saves, 1);
        EXPECT_TRUE(std::filesystem::exists(run.folder + "/w/gallery/Brightvale-0001.png"));
    }
    for (const char* shot :
         {"park_swing.png", "park_swinging.png", "park_boy_pop.png", "park_chocolates.png", "park_cone.png",
          "park_scoops.png", "park_camera.png", "park_snapshot.png", "park_saved.png"})
        EXPECT_TRUE(run.hasShot(shot)) << shot;
    EXPECT_EQ(run.missing(), "");
}

}  // namespace
