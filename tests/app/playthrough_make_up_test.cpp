// The headless program played from launch through the map to the make-up
// corner (tests/playthroughs/make_up.script), its trace read back: a look of
// each tool rubbed on, the photo captured and saved to the desktop gallery,
// next to the tailor's shop, the screenshots, and not one `missing` event
// from the pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MakeUpPlaythrough, RubsALookOfEachToolTakesThePhotoAndGoesOnToTheTailor) {
    bvtest::TempDir dir;
    const bvtest::PlaythroughRun run = bvtest::runPlaythrough("make_up.script", dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.scenes(),
              (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory", "GamePlaySceneSelection",
                                        "GamePlayScenceMakeUp", "GamePlayScenceTailorShop"}));
    {  // each look chosen, in the order played, and each one rubbed on
        std::vector<std::string> applied, done;
        for (const auto& e : run.all("effect")) {
            const std::string f = e.str("file");
            if (f.rfind("sounds/DressApply/", 0) == 0) applied.push_back(f.substr(18, 1));
            if (f.rfind("sounds/MakeUp/", 0) == 0) done.push_back(f);
        }
        EXPECT_EQ(applied, (std::vector<std::string>{"3", "0", "1", "2"}));
        EXPECT_EQ(done.size(), 4u);
    }
    {  // the photo: captured once, handed over once, in the gallery as it was captured
        std::vector<bool> captures;
        for (const auto& e : run.all("capture"))
            if (e.str("file") == "GalleryImageName.png") captures.push_back(e.get("ok")->asBool());
        EXPECT_EQ(captures, std::vector<bool>{true});
        int saves = 0;
        for (const auto& e : run.all("bridge_out")) saves += e.str("json") == R"({"calling_method_name":"savePhoto"})";
        EXPECT_EQ(saves, 1);
        const std::string photo = run.folder + "/w/GalleryImageName.png";
        const std::string saved = run.folder + "/w/gallery/Brightvale-0001.png";
        ASSERT_TRUE(std::filesystem::exists(saved));
        EXPECT_EQ(bytesOf(saved), bytesOf(photo));
    }
    for (const char* shot : {"makeup_tools.png", "makeup_panel.png", "makeup_brush.png", "makeup_rubbing.png",
                             "makeup_done.png", "makeup_after_photo.png"})
        EXPECT_TRUE(run.hasShot(shot)) << shot;
    EXPECT_EQ(run.missing(), "");
}

}  // namespace
