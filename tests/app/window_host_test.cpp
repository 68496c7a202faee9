// The window host under a virtual display: it opens a window, a mouse click
// reaches the game as a touch, and closing ends the application cleanly; with
// --parental-gate a held mouse button passes the gate in front of a link.
// Skipped where Xvfb or xdotool is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/game_harness.h"
#include "support/temp_dir.h"

namespace {

bool onPath(const char* tool) { return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits up to seconds (wall time) for text to appear in the file.
bool waitForText(const std::string& path, const std::string& text, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (readFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

pid_t spawn(const std::string& command) {
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// An X server of its own on a free display number, stopped when it goes.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int display = 90 + static_cast<int>(getpid() % 400);
        struct stat st;
        while (stat(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), &st) == 0) ++display;
        name_ = ":" + std::to_string(display);
        pid_ = spawn("Xvfb " + name_ + " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1");
        for (int i = 0; i < 50 && stat(("/tmp/.X11-unix/X" + std::to_string(display)).c_str(), &st) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~VirtualDisplay() {
        kill(-pid_, SIGTERM);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

private:
    std::string name_;
    pid_t pid_ = -1;
};

// Runs xdotool on the game's window ("%1" in actions); true on success.
bool xdotool(const std::string& display, const std::string& actions) {
    const std::string command = "DISPLAY=" + display + " xdotool search --sync --name Brightvale windowfocus --sync " +
                                actions + " >/dev/null 2>&1";
    return system(command.c_str()) == 0;
}

TEST(WindowHost, OpensTakesAClickAndClosesCleanly) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    bvtest::TempDir dir;
    VirtualDisplay x;
    const std::string& d = x.name();

    const std::string trace = dir.path() + "/trace.jsonl";
    // The X and audio libraries keep allocations of their own until exit: leak checks off for this child.
    pid_t game =
        spawn("env DISPLAY=" + d + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + BV_BINARY_DIR +
              "/brightvale --writable " + dir.path() + "/w --trace " + trace + " 2>" + dir.path() + "/stderr.txt");
    bool menu = waitForText(trace, "\"ev\":\"entered\",\"name\":\"MainMenu\"", 40);
    EXPECT_TRUE(menu) << "the main menu never entered:\n" << readFile(dir.path() + "/stderr.txt");
    if (menu) {
        // The sound button stands at (750, 60) in design space: pixel (750, 580) in a 960 x 640 window.
        EXPECT_TRUE(xdotool(d, "mousemove --window %1 750 580 click 1"));
        EXPECT_TRUE(waitForText(trace, "\"key\":\"soundState\",\"value\":false", 10))
            << "the click did not reach the sound button";
    }
    kill(game, SIGTERM);  // as a window manager's close does: SDL turns it into a quit
    int status = -1;
    waitpid(game, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_NE(readFile(trace).find("\"ev\":\"exit\""), std::string::npos);
}

// The more-fun button brings the gate up instead of the store search; the
// mouse held on its button for three seconds lets the search through.
TEST(WindowHost, AHeldMouseButtonPassesTheParentalGate) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    bvtest::TempDir dir;
    VirtualDisplay x;
    const std::string trace = dir.path() + "/trace.jsonl";
    pid_t game = spawn("env DISPLAY=" + x.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                       BV_BINARY_DIR + "/brightvale --parental-gate --feed-server " + bvtest::kNoFeedServer +
                       " --writable " + dir.path() + "/w --trace " + trace + " 2>" + dir.path() + "/stderr.txt");
    const std::string search = "\"url\":\"market://search?q=pub:Fernlight\"";
    bool menu = waitForText(trace, "\"ev\":\"entered\",\"name\":\"MainMenu\"", 40);
    EXPECT_TRUE(menu) << "the main menu never entered:\n" << readFile(dir.path() + "/stderr.txt");
    if (menu) {
        // A moment for the menu's overlay to settle; then more fun at design
        // (670, 80), pixel (670, 560), clear of the play button.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_TRUE(xdotool(x.name(), "mousemove --window %1 670 560 click 1"));
        EXPECT_TRUE(waitForText(trace, "\"ev\":\"gate\",\"what\":\"shown\"," + search, 10)) << readFile(trace);
        EXPECT_EQ(readFile(trace).find("\"ev\":\"url\""), std::string::npos) << "nothing opens before the hold";
        // The gate's button at design (480, 280): pixel (480, 360).
        EXPECT_TRUE(xdotool(x.name(), "mousemove --window %1 480 360 mousedown 1 sleep 3.5 mouseup 1"));
        EXPECT_TRUE(waitForText(trace, "\"ev\":\"url\"," + search, 10)) << readFile(trace);
        EXPECT_NE(readFile(trace).find("\"ev\":\"gate\",\"what\":\"passed\"," + search), std::string::npos);
    }
    kill(game, SIGTERM);
    int status = -1;
    waitpid(game, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
