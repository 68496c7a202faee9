// The window host under a virtual display: it opens a window, a mouse click
// reaches the game as a touch, and closing ends the application cleanly; with
// --parental-gate a held mouse button passes the gate in front of a link; a
// lost connection to the display ends the game as a close does.
// Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/game_harness.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace {

using bvtest::readFile;
using bvtest::waitForText;

TEST(WindowHost, OpensTakesAClickAndClosesCleanly) {
    if (!bvtest::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    bvtest::TempDir dir;
    bvtest::VirtualDisplay display;
    const std::string trace = dir.path() + "/trace.jsonl";
    // The X and audio libraries keep allocations of their own until exit: leak checks off for this child.
    pid_t game = bvtest::spawn("env DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                               BV_BINARY_DIR + "/brightvale --feed-server " + bvtest::kNoFeedServer + " --writable " +
                               dir.path() + "/w --trace " + trace + " 2>" + dir.path() + "/stderr.txt");
    bool menu = waitForText(trace, "\"ev\":\"entered\",\"name\":\"MainMenu\"", 40);
    EXPECT_TRUE(menu) << "the main menu never entered:\n" << readFile(dir.path() + "/stderr.txt");
    if (menu) {
        // The sound button stands at (750, 60) in design space: pixel (750, 580) in a 960 x 640 window.
        EXPECT_TRUE(display.xdotool("mousemove --window %1 750 580 click 1"));
        EXPECT_TRUE(waitForText(trace, "\"key\":\"soundState\",\"value\":false", 10))
            << "the click did not reach the sound button";
    }
    // As a window manager's close does: SDL turns SIGTERM into a quit.
    EXPECT_EQ(bvtest::stopAndWait(game), 0);
    EXPECT_NE(readFile(trace).find("\"ev\":\"exit\""), std::string::npos);
}

// The more-fun button brings the gate up instead of the store search; the
// mouse held on its button for three seconds lets the search through.
TEST(WindowHost, AHeldMouseButtonPassesTheParentalGate) {
    if (!bvtest::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    bvtest::TempDir dir;
    bvtest::VirtualDisplay display;
    const std::string trace = dir.path() + "/trace.jsonl";
    pid_t game =
        bvtest::spawn("env DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                      BV_BINARY_DIR + "/brightvale --parental-gate --feed-server " + bvtest::kNoFeedServer +
                      " --writable " + dir.path() + "/w --trace " + trace + " 2>" + dir.path() + "/stderr.txt");
    const std::string search = "\"url\":\"market://search?q=pub:Fernlight\"";
    bool menu = waitForText(trace, "\"ev\":\"entered\",\"name\":\"MainMenu\"", 40);
    EXPECT_TRUE(menu) << "the main menu never entered:\n" << readFile(dir.path() + "/stderr.txt");
    if (menu) {
        // A moment for the menu's overlay to settle; then more fun at design
        // (670, 80), pixel (670, 560), clear of the play button.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_TRUE(display.xdotool("mousemove --window %1 670 560 click 1"));
        EXPECT_TRUE(waitForText(trace, "\"ev\":\"gate\",\"what\":\"shown\"," + search, 10)) << readFile(trace);
        EXPECT_EQ(readFile(trace).find("\"ev\":\"url\""), std::string::npos) << "nothing opens before the hold";
        // The gate's button at design (480, 280): pixel (480, 360).
        EXPECT_TRUE(display.xdotool("mousemove --window %1 480 360 mousedown 1 sleep 3.5 mouseup 1"));
        EXPECT_TRUE(waitForText(trace, "\"ev\":\"url\"," + search, 10)) << readFile(trace);
        EXPECT_NE(readFile(trace).find("\"ev\":\"gate\",\"what\":\"passed\"," + search), std::string::npos);
    }
    EXPECT_EQ(bvtest::stopAndWait(game), 0);
}

// Minimised, the game stands still and so does its picture: the window is
// drawn again only when it changes, not as fast as the loop can go. Before,
// the background loop drew a picture every few milliseconds, several times as
// many as a playing game.
TEST(WindowHost, AMinimisedWindowIsNotDrawnOverAndOver) {
    if (!bvtest::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    bvtest::TempDir dir;
    bvtest::VirtualDisplay display;
    const std::string trace = dir.path() + "/trace.jsonl";
    const std::string err = dir.path() + "/stderr.txt";
    pid_t game = bvtest::spawn("env DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                               BV_BINARY_DIR + "/brightvale --feed-server " + bvtest::kNoFeedServer +
                               " --stats --scene menu --writable " + dir.path() + "/w --trace " + trace + " 2>" + err);
    ASSERT_TRUE(waitForText(trace, "\"ev\":\"entered\"", 40)) << readFile(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Unmapped, SDL reports the window minimised: the game goes to the background.
    EXPECT_TRUE(display.xdotool("windowunmap --sync %1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(display.xdotool("windowmap --sync %1", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(bvtest::stopAndWait(game), 0);
    const std::string report = readFile(err);
    long frames = -1, shown = -1;
    if (size_t at = report.find("stats: "); at != std::string::npos) frames = std::atol(report.c_str() + at + 7);
    if (size_t at = report.find(" pictures shown in the window"); at != std::string::npos)
        shown = std::atol(report.c_str() + report.rfind("stats: ", at) + 7);
    ASSERT_GT(frames, 0) << report;
    // Every frame draws once at most; the background adds a picture for each of
    // its few window events (hidden, minimised, focus, shown, restored, exposed).
    EXPECT_LE(shown, frames + 12) << report;
}

// The display connection lost mid-game, by the window's client being killed
// (xkill, a window manager's force quit) or by the server shutting down (the
// session ends). Xlib would end the process at once with exit(1) from inside
// the frame loop, and the scenes' teardown at exit used the engine's destroyed
// singletons; the host ends the game as a close does instead: status 0, the
// trace ending with `exit`, and no sanitizer report.
void loseTheDisplayMidGame(bool killClient) {
    bvtest::TempDir dir;
    bvtest::VirtualDisplay display;
    const std::string trace = dir.path() + "/trace.jsonl";
    const std::string err = dir.path() + "/stderr.txt";
    pid_t game = bvtest::spawn("env DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                               BV_BINARY_DIR + "/brightvale --feed-server " + bvtest::kNoFeedServer +
                               " --scene 4 --writable " + dir.path() + "/w --trace " + trace + " 2>" + err);
    ASSERT_TRUE(waitForText(trace, "\"ev\":\"entered\"", 40)) << readFile(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // well into the game's frames
    if (killClient)
        EXPECT_TRUE(display.xdotool("windowkill %1"));
    else
        display.stop();
    EXPECT_EQ(bvtest::waitForExit(game, 30), 0) << readFile(err);
    const std::string text = readFile(trace);
    EXPECT_TRUE(text.ends_with(",\"ev\":\"exit\"}\n")) << "the trace ends with exit:\n"
                                                       << text.substr(text.size() > 600 ? text.size() - 600 : 0);
    EXPECT_NE(readFile(err).find("the connection to the display was lost"), std::string::npos);
    EXPECT_EQ(readFile(err).find("Sanitizer"), std::string::npos) << readFile(err);
}

TEST(WindowHost, ALostDisplayEndsTheGameAsACloseDoes) {
    if (!bvtest::VirtualDisplay::available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    {
        SCOPED_TRACE("the window's client killed");
        loseTheDisplayMidGame(true);
    }
    {
        SCOPED_TRACE("the display server shut down");
        loseTheDisplayMidGame(false);
    }
}

}  // namespace
