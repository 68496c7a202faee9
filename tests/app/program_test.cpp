// The brightvale program as a new user meets it: the console carries only
// warnings, errors and status lines while the whole debug log goes to the
// trace and the log file; a wrong --assets folder is refused with one line;
// --check-pack reports a pack; options that are refused say the rule.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pack_check.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace {

using bvtest::readFile;

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome program(const bvtest::TempDir& dir, const std::string& args) {
    const std::string command = std::string(BV_BINARY_DIR) + "/brightvale " + args + " >" + dir.path() + "/out.txt 2>" +
                                dir.path() + "/err.txt";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir.path() + "/out.txt"),
            readFile(dir.path() + "/err.txt")};
}

// A pack folder holding every launch-screen item but those named in `without`.
void fakePack(const bvtest::TempDir& dir, const std::string& folder, const std::vector<std::string>& without) {
    for (const bv::ScreenNeeds& screen : bv::launchScreenNeeds())
        for (const bv::PackItem& item : screen.items)
            if (std::find(without.begin(), without.end(), item.name) == without.end())
                dir.write(folder + "/" + (item.kind == bv::PackItemKind::SceneFile ? "scenes/" : "") + item.name, "x");
}

TEST(Program, TheConsoleKeepsTheDebugLogOutUnlessVerbose) {
    bvtest::TempDir dir;
    // Without a feed server (nothing listens on port 1) through the splash and onto the menu.
    const std::string common = "--headless --seconds 8 --feed-server http://127.0.0.1:1 --trace " + dir.path() +
                               "/trace.jsonl --writable " + dir.path() + "/w";
    Outcome quiet = program(dir, common);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    for (const char* debug : {"load next scene crash", "http: GET", "start feed not loaded", "eye position"})
        EXPECT_EQ(quiet.err.find(debug), std::string::npos) << debug << " on the console:\n" << quiet.err;
    EXPECT_NE(readFile(dir.path() + "/trace.jsonl").find("\"ev\":\"log\",\"text\":\"load next scene crash\"}"),
              std::string::npos)
        << "the trace keeps the text";
    EXPECT_NE(readFile(dir.path() + "/w/brightvale.log").find(" debug load next scene crash\n"), std::string::npos)
        << "so does the log file";

    Outcome verbose = program(dir, common + " --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("[brightvale] load next scene crash\n"), std::string::npos) << verbose.err;
}

TEST(PackCheck, NamesEachMissingItemWithItsScreen) {
    bvtest::TempDir dir;
    fakePack(dir, "full", {});
    fakePack(dir, "partial", {"MainMenu.csb", "splashLandFernlight.csb", "soundOff.png"});
    dir.write("elsewhere/sounds/exitMenu.csb", "x");  // found through a search path, as the game looks
    fakePack(dir, "elsewhere", {"exitMenu.csb"});
    const struct {
        const char* folder;
        bool exists;
        std::vector<std::string> missing;  // "screen name"
    } cases[] = {
        {"full", true, {}},
        {"elsewhere", true, {}},
        {"partial", true, {"Splash splashLandFernlight.csb", "MainMenu MainMenu.csb", "MainMenu soundOff.png"}},
        {"nothing-here", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const bv::PackReport report = bv::checkPack(dir.path() + "/" + c.folder, bv::launchScreenNeeds());
        EXPECT_EQ(report.folderExists, c.exists);
        std::vector<std::string> missing;
        for (const bv::MissingItem& m : report.missing) missing.push_back(m.screen + " " + m.item.name);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(report.ok(), c.exists && c.missing.empty());
    }
    EXPECT_EQ(bv::fullReport(bv::checkPack(dir.path() + "/partial", bv::launchScreenNeeds())),
              "Splash: scene file splashLandFernlight.csb is missing\n"
              "MainMenu: scene file MainMenu.csb is missing\n"
              "MainMenu: image soundOff.png is missing\n" +
                  dir.path() + "/partial: 3 item(s) missing\n");
}

TEST(PackCheck, TheProgramRefusesAWrongPackWithOneLine) {
    bvtest::TempDir dir;
    dir.write("empty/.keep", "");
    for (const char* folder : {"empty", "absent"}) {
        SCOPED_TRACE(folder);
        const std::string pack = dir.path() + "/" + folder;
        Outcome run = program(dir, "--headless --seconds 1 --writable " + dir.path() + "/w --assets " + pack);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("brightvale --check-pack " + pack), std::string::npos) << run.err;
    }
    Outcome empty = program(dir, "--check-pack " + dir.path() + "/empty");
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("MainMenu: scene file MainMenu.csb is missing\n"), std::string::npos) << empty.err;
    Outcome good = program(dir, std::string("--check-pack ") + BV_TEST_ASSETS);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(good.out.find("the launch screens have everything they need"), std::string::npos) << good.out;
}

TEST(Program, SizeOutsideItsRangeSaysTheRule) {
    bvtest::TempDir dir;
    for (const char* size : {"10x10", "960x640x", "9000x640"}) {
        Outcome run = program(dir, std::string("--headless --size ") + size);
        EXPECT_EQ(run.status, 2) << size;
        EXPECT_NE(run.err.find("--size needs WxH, each side 16 to 8192 pixels"), std::string::npos) << run.err;
    }
}

}  // namespace
