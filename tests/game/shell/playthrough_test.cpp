// The shell's playthrough script, run by the real headless program: it must
// finish, visit the screens in order on the splash's timetable, leave a
// screenshot of each, and name nothing the asset pack lacks.
#include <gtest/gtest.h>
#include <jansson.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

struct Line {
    std::string ev, name, what;
    double t = 0;
};

std::vector<Line> readTrace(const std::string& path) {
    std::vector<Line> out;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        json_t* j = json_loads(text.c_str(), 0, nullptr);
        if (!j) continue;
        Line l;
        auto str = [j](const char* k) {
            json_t* v = json_object_get(j, k);
            return json_is_string(v) ? std::string(json_string_value(v)) : std::string();
        };
        l.ev = str("ev");
        l.name = str("name");
        l.what = str("what") + " " + str("name");
        l.t = json_number_value(json_object_get(j, "t"));
        out.push_back(l);
        json_decref(j);
    }
    return out;
}

TEST(ShellPlaythrough, SplashMenuMapAndBack) {
    bvtest::TempDir dir;
    const std::string trace = dir.path() + "/trace.jsonl";
    const std::string command = std::string(BV_BINARY_DIR) + "/brightvale --headless --script " + BV_SOURCE_DIR +
                                "/tests/playthroughs/shell.script --trace " + trace + " --writable " + dir.path() +
                                "/data --shots " + dir.path() + " > " + dir.path() + "/out.txt 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << command;

    auto lines = readTrace(trace);
    std::vector<std::string> scenes;
    double splash = -1, menu = -1;
    for (const auto& l : lines) {
        EXPECT_NE(l.ev, "missing") << l.what;
        if (l.ev != "scene") continue;
        scenes.push_back(l.name);
        if (l.name == "Splash" && splash < 0) splash = l.t;
        if (l.name == "MainMenu" && menu < 0) menu = l.t;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Policy", "Splash", "MainMenu", "GamePlayScenceStory",
                                                "GamePlaySceneSelection", "MainMenu"}));
    EXPECT_NEAR(splash, 0.4, 1e-3);
    EXPECT_NEAR(menu - splash, 6.0, 1e-3);
    for (const char* shot :
         {"shell_splash.png", "shell_menu_policy.png", "shell_menu.png", "shell_map.png", "shell_menu_again.png"}) {
        std::ifstream png(dir.path() + "/" + shot, std::ios::binary);
        char magic[4] = {};
        png.read(magic, 4);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << shot;
    }
}

}  // namespace
