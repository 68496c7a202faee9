// The whole day (tests/playthroughs/whole_day.script) played by the real
// headless program: launch, the splash, the menu, the whole story, the map,
// the ten scenes in order, each through the previous popup's next button (the
// make-up corner through its own), both photos, the photo screen and home to
// the main menu; nothing missing from the pack; and a second run with the same
// seed writing the same trace, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/playthrough.h"

namespace {

constexpr const char* kScript = "whole_day.script";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The day takes seconds to play under the sanitizers, and ctest runs each test
// in a process of its own: one test plays it twice and checks everything.
class WholeDay : public ::testing::Test {
protected:
    // Plays the day in dir, then again in the same folder (the traces name the
    // folder's files): the first run's files are moved to dir/first.
    void SetUp() override {
        first = bvtest::runPlaythrough(kScript, dir);
        const std::filesystem::path keep = firstDir.path() + "/first";
        std::filesystem::rename(dir.path(), keep);
        std::filesystem::create_directory(dir.path());
        second = bvtest::runPlaythrough(kScript, dir);
        first.folder = keep.string();
        run = &first;
    }
    double when(const std::string& ev, const std::string& key, double after = -1) const {
        return run->when(ev, key, after);
    }
    void screens();
    void popups();
    void photos();
    void sameTrace();

    bvtest::TempDir dir, firstDir;
    bvtest::PlaythroughRun first, second;
    const bvtest::PlaythroughRun* run = nullptr;
};

TEST_F(WholeDay, FromLaunchThroughTheTenScenesToTheMenuAgainTheSameEveryTime) {
    ASSERT_EQ(first.exitCode, 0) << first.output;
    screens();
    popups();
    photos();
    sameTrace();
}

// Every screen entered once, in the day's order; nothing missing from the pack.
void WholeDay::screens() {
    std::vector<std::string> entered;
    for (const auto& e : run->all("entered")) entered.push_back(e.str("name"));
    EXPECT_EQ(entered,
              (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory", "GamePlaySceneSelection",
                                        "GamePlayScenceDateAsking", "GamePlayScenceSpa", "GamePlayScenceManiCure",
                                        "GamePlayScenceMakeUp", "GamePlayScenceTailorShop", "GamePlayScenceATMMoney",
                                        "GamePlayScenceFoodCourt", "GamePlayScenceShopping", "GamePlayScenceMovie",
                                        "GamePlayScencePark", "GamePlaySceneSnapShot", "MainMenu"}));
    // The story is not skipped: it leaves for the map 58 s after it entered.
    EXPECT_NEAR(when("scene", "GamePlaySceneSelection") - when("entered", "GamePlayScenceStory"), 58.0, 1e-3);
    EXPECT_EQ(run->missing(), "");
}

// Every popup comes 4.1 s after its scene's tick, and its next button opens the next scene.
void WholeDay::popups() {
    // The scenes with a popup, and the scene its next button opens.
    const std::vector<std::pair<std::string, std::string>> popups = {
        {"GamePlayScenceDateAsking", "GamePlayScenceSpa"},     {"GamePlayScenceSpa", "GamePlayScenceManiCure"},
        {"GamePlayScenceManiCure", "GamePlayScenceMakeUp"},    {"GamePlayScenceTailorShop", "GamePlayScenceATMMoney"},
        {"GamePlayScenceATMMoney", "GamePlayScenceFoodCourt"}, {"GamePlayScenceFoodCourt", "GamePlayScenceShopping"},
        {"GamePlayScenceShopping", "GamePlayScenceMovie"},     {"GamePlayScenceMovie", "GamePlayScencePark"},
    };
    for (const auto& [scene, next] : popups) {
        const double entered = when("entered", scene);
        const double left = when("scene", next, entered);
        const double tick = when("anim", "TickAni", entered);
        const double popup = when("anim", "enter", tick);
        EXPECT_GT(tick, entered) << scene;
        EXPECT_NEAR(popup - tick, 4.1 + 1.0 / 30, 1e-3) << scene << ": the popup 4.1 s after the tick";
        EXPECT_LT(popup, left) << scene << ": the popup comes before the next scene";
    }
    EXPECT_EQ(run->count("anim", "enter"), static_cast<int>(popups.size())) << "no popup for scenes 4 and 10";
}

// Both photos are written, sent with "savePhoto" and arrive in the gallery.
void WholeDay::photos() {
    int saves = 0;
    for (const auto& e : run->all("bridge_out")) saves += e.str("json") == "{\"calling_method_name\":\"savePhoto\"}";
    EXPECT_EQ(saves, 2) << "the make-up corner's photo and the park's, saved from the photo screen";
    int photos = 0;
    for (const auto& e : run->all("capture"))
        if (e.str("file") == "GalleryImageName.png") {
            ++photos;
            EXPECT_TRUE(e.get("ok")->asBool());
        }
    EXPECT_EQ(photos, 3) << "the make-up corner's, the park's, and the park's saved again";
    const std::string gallery = run->folder + "/w/gallery/";
    const std::string first = readAll(gallery + "Brightvale-0001.png");
    const std::string second = readAll(gallery + "Brightvale-0002.png");
    EXPECT_GT(first.size(), 1000u);
    EXPECT_GT(second.size(), 1000u);
    EXPECT_NE(first, second) << "two photos, two pictures";
    for (const char* shot : {"story_page2.png", "map.png", "date_popup.png", "makeup_after_photo.png",
                             "park_snapshot.png", "menu_again.png"})
        EXPECT_TRUE(run->hasShot(shot)) << shot;
}

// The second run with the same seed wrote the same trace, byte for byte.
void WholeDay::sameTrace() {
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::string a = readAll(first.folder + "/trace.jsonl");
    const std::string b = readAll(dir.path() + "/trace.jsonl");
    ASSERT_GT(a.size(), 100000u);
    if (a != b) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        const size_t line = a.rfind('\n', at) + 1;
        ADD_FAILURE() << "the traces part at byte " << at << ":\n"
                      << a.substr(line, a.find('\n', at) - line) << "\n"
                      << b.substr(line, b.find('\n', at) - line);
    }
}

}  // namespace
