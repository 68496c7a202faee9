// The headless program played from launch through the story intro and the map
// to the level-complete popup of scene 1 (tests/playthroughs/story_scene1.script),
// its trace read back: the scenes in order and on time, the story's music, the
// packing clips, the cut-scene, the tablet, the popup, the screenshots of every
// phase, and not one `missing` event from the pack.
#include <gtest/gtest.h>
#include <jansson.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

struct Event {
    double t = 0;
    std::string ev;
    std::string file, name, node, what;
    bool loop = false;
    bool ok = false;
};

std::string text(json_t* o, const char* key) {
    json_t* v = json_object_get(o, key);
    return json_is_string(v) ? json_string_value(v) : "";
}

class StoryScene1Playthrough : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new bvtest::TempDir();
        const std::string trace = dir->path() + "/trace.jsonl";
        const std::string command = std::string("'") + BV_BINARY_DIR + "/brightvale' --headless" + " --script '" +
                                    BV_SOURCE_DIR + "/tests/playthroughs/story_scene1.script'" + " --trace '" + trace +
                                    "' --writable '" + dir->path() + "/w' --shots '" + dir->path() + "' --assets '" +
                                    BV_TEST_ASSETS + "' --seed 5 > '" + dir->path() + "/out.txt' 2>&1";
        int status = std::system(command.c_str());
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(trace);
        std::string line;
        while (std::getline(in, line)) {
            json_error_t error;
            json_t* o = json_loads(line.c_str(), 0, &error);
            if (!o) continue;
            Event e;
            e.t = json_number_value(json_object_get(o, "t"));
            e.ev = text(o, "ev");
            e.file = text(o, "file");
            e.name = text(o, "name");
            e.node = text(o, "node");
            e.what = text(o, "what");
            e.loop = json_is_true(json_object_get(o, "loop"));
            e.ok = json_is_true(json_object_get(o, "ok"));
            events.push_back(e);
            json_decref(o);
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    static std::string output() {
        std::ifstream in(dir->path() + "/out.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Time of the first event of kind named `name` (scene, entered, anim) or playing `file` (effect, music).
    static double when(const std::string& ev, const std::string& key, double after = -1) {
        for (const Event& e : events)
            if (e.ev == ev && e.t > after && (e.name == key || e.file == key)) return e.t;
        return -1;
    }

    static inline bvtest::TempDir* dir = nullptr;
    static inline int exitCode = -1;
    static inline std::vector<Event> events;
};

// A run of the program takes a second or so: the checks of its trace share one test.
TEST_F(StoryScene1Playthrough, RunsFromLaunchThroughTheStoryAndTheMapToThePopupOfSceneOne) {
    {  // runs to the end of the script
        EXPECT_EQ(exitCode, 0) << output();
        EXPECT_GT(events.size(), 500u);
    }
    {  // goes through the scenes in order
        std::vector<std::string> scenes;
        for (const Event& e : events)
            if (e.ev == "scene") scenes.push_back(e.name);
        EXPECT_EQ(scenes, (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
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
        for (const Event& e : events)
            if (e.ev == "effect" && e.file.find("stpage/") != std::string::npos) ++clips;
        EXPECT_EQ(clips, 15);
    }
    {  // scene 1 packs the bag, then plays the cut-scene and the tablet
        std::vector<std::string> done;
        for (const Event& e : events)
            if (e.ev == "effect" && e.file.rfind("sounds/Datedone", 0) == 0) done.push_back(e.file.substr(15, 1));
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
                                 "date_tick.png", "date_popup.png"}) {
            struct stat st {};
            std::string path = dir->path() + "/" + shot;
            EXPECT_EQ(stat(path.c_str(), &st), 0) << shot;
            EXPECT_GT(st.st_size, 1000) << shot;
        }
    }
}

TEST_F(StoryScene1Playthrough, ThePackHasEverythingThePlaythroughNames) {
    ASSERT_EQ(exitCode, 0) << output();
    ASSERT_FALSE(events.empty());
    std::string missing;
    for (const Event& e : events)
        if (e.ev == "missing") missing += e.what + " " + e.name + "\n";
    EXPECT_EQ(missing, "");
}

}  // namespace
