// A session played in the window under a virtual display and recorded with
// --record (taps on the menu, a click that closes the desktop interstitial,
// the story's skip button, the map, and a drag in scene 1), then replayed
// headless from the recording: both runs write the same trace. Skipped where
// Xvfb or xdotool is not installed.
#include <gtest/gtest.h>
#include <jansson.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/processes.h"
#include "support/temp_dir.h"

namespace {

using bvtest::readFile;

// Events that only the window's wall clock decides, left out of the comparison.
// Empty: in lockstep the window waits for transfers and captures as headless
// runs do, and everything else is decided by game time and the input recorded.
const std::set<std::string> kWallClockOnly = {};

// The trace's lines without the wall-clock-only events; each line as written.
std::vector<std::string> comparable(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
        json_error_t error;
        json_t* o = json_loads(line.c_str(), 0, &error);
        const char* ev = o ? json_string_value(json_object_get(o, "ev")) : nullptr;
        if (!ev || !kWallClockOnly.count(ev)) lines.push_back(line);
        json_decref(o);
    }
    return lines;
}

// Design point (x, y) to the pixel xdotool moves to in a 960 x 640 window.
std::string pixel(int x, int y) { return std::to_string(x) + " " + std::to_string(640 - y); }

TEST(RecordReplay, AWindowSessionReplaysHeadlessToTheSameTrace) {
    if (!bvtest::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    bvtest::TempDir dir;
    bvtest::VirtualDisplay display;
    const std::string program = std::string(BV_BINARY_DIR) + "/brightvale";
    const std::string windowTrace = dir.path() + "/window.jsonl";
    const std::string recording = dir.path() + "/session.script";
    // Nothing listens on port 1: the feeds fail at once, in both runs.
    const std::string common = " --feed-server http://127.0.0.1:1 --seed 11 --assets " + std::string(BV_TEST_ASSETS);
    pid_t game = bvtest::spawn("env DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                               program + common + " --writable " + dir.path() + "/w1 --trace " + windowTrace +
                               " --record " + recording + " 2>" + dir.path() + "/stderr.txt");
    size_t seen = 0;
    auto waitFor = [&](const std::string& text, double seconds) {
        bool found = bvtest::waitForText(windowTrace, text, seconds, &seen);
        EXPECT_TRUE(found) << "the window never got to " << text << "\n" << readFile(dir.path() + "/stderr.txt");
        return found;
    };
    auto click = [&](int x, int y) {
        EXPECT_TRUE(display.xdotool("mousemove --window %1 " + pixel(x, y) + " click 1"));
    };
    [&] {
        // The node centres below are those `dump` prints as at=(x,y) (the map and the scene are squeezed for the
        // banner).
        if (!waitFor("\"name\":\"policyInComing\"", 40)) return;
        // The title comes in 0.5 s after the menu entered, when the note has slid in.
        if (!waitFor("\"name\":\"textComing\"", 10)) return;
        click(480, 165);  // the privacy note's OK
        if (!waitFor("\"name\":\"policyOutGoing\"", 5)) return;
        if (!waitFor("\"key\":\"isAdShowing\",\"value\":false", 5)) return;
        click(480, 140);  // Play
        if (!waitFor("\"entered\",\"name\":\"GamePlayScenceStory\"", 10)) return;
        if (!waitFor("loadAdMobInterstitial", 10)) return;
        if (!waitFor("interstitial shown", 5)) return;
        click(700, 300);  // closes the desktop interstitial
        if (!waitFor("interstitial closed (click)", 5)) return;
        if (!waitFor("scale of scene", 5)) return;  // the story squeezed for the banner again
        click(40, 535);  // the story's skip button (squeezed for the banner once the ad has closed)
        if (!waitFor("\"entered\",\"name\":\"GamePlaySceneSelection\"", 10)) return;
        if (!waitFor("\"name\":\"NormalAni\"", 10)) return;
        click(120, 184);  // scene 1 on the map
        if (!waitFor("\"entered\",\"name\":\"GamePlayScenceDateAsking\"", 10)) return;
        // This time the interstitial closes on its own timer.
        if (!waitFor("interstitial closed (time)", 15)) return;
        if (!waitFor("\"key\":\"isOnLoading\",\"value\":false", 10)) return;
        // The first item into the bag, in a few steps.
        EXPECT_TRUE(display.xdotool("mousemove --window %1 " + pixel(238, 373) + " mousedown 1 sleep 0.1 " +
                                    "mousemove --window %1 " + pixel(330, 300) + " sleep 0.1 " +
                                    "mousemove --window %1 " + pixel(450, 220) + " sleep 0.1 " +
                                    "mousemove --window %1 " + pixel(560, 157) + " sleep 0.1 mouseup 1"));
        waitFor("\"name\":\"itemAni2\"", 10);
    }();
    EXPECT_EQ(bvtest::stopAndWait(game), 0) << readFile(dir.path() + "/stderr.txt");
    ASSERT_NE(readFile(recording).find("ad-click"), std::string::npos) << readFile(recording);

    const std::string replayTrace = dir.path() + "/replay.jsonl";
    const std::string replay = program + common + " --headless --writable " + dir.path() + "/w2 --script " + recording +
                               " --trace " + replayTrace + " >" + dir.path() + "/replay.txt 2>&1";
    ASSERT_EQ(system(replay.c_str()), 0) << readFile(dir.path() + "/replay.txt");

    const std::vector<std::string> played = comparable(windowTrace), replayed = comparable(replayTrace);
    ASSERT_GT(played.size(), 200u);
    for (size_t i = 0; i < std::max(played.size(), replayed.size()); ++i) {
        const std::string a = i < played.size() ? played[i] : "(the window's trace ends)";
        const std::string b = i < replayed.size() ? replayed[i] : "(the replay's trace ends)";
        ASSERT_EQ(a, b) << "first difference at line " << i + 1 << "; the recording:\n" << readFile(recording);
    }
}

}  // namespace
