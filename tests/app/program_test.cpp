// The brightvale program as a new user meets it: the console carries only
// warnings, errors and status lines while the whole debug log goes to the
// trace and the log file; a wrong --assets folder is refused with one line
// naming what the launch screens lack; options that are refused say the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pack_check.h"
#include "engine/core/asked_names.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace {

using bvtest::readFile;

using Outcome = bvtest::ProgramRun;

Outcome program(const bvtest::TempDir& dir, const std::string& args) { return bvtest::runProgram(dir.path(), args); }

// A pack folder holding every file the launch screens ask for but those named in `without`.
void fakePack(const bvtest::TempDir& dir, const std::string& folder, const std::vector<std::string>& without) {
    for (const auto& entry : bv::gamePackNames()) {
        const engine::AskedName& name = entry.first;
        const bool launch = std::any_of(bv::launchScreens().begin(), bv::launchScreens().end(),
                                        [&](const std::string& s) { return entry.second.count(s); });
        if (!launch || !bv::isFileKind(name.kind) || std::count(without.begin(), without.end(), name.name)) continue;
        dir.write(folder + "/" + (name.kind == engine::AskedKind::SceneFile ? "scenes/" : "") + name.name, "x");
    }
}

TEST(PackCheck, TheStartCheckNamesEachMissingFileWithItsLaunchScreen) {
    bvtest::TempDir dir;
    fakePack(dir, "full", {});
    fakePack(dir, "partial", {"MainMenu.csb", "splashLandFernlight.csb", "soundOff.png"});
    dir.write("elsewhere/sounds/exitMenu.csb", "x");  // found through a search path, as the game looks
    fakePack(dir, "elsewhere", {"exitMenu.csb"});
    const struct {
        const char* folder;
        bool exists;
        std::vector<std::string> missing;  // "screens name"
    } cases[] = {
        {"full", true, {}},
        {"elsewhere", true, {}},
        {"partial", true, {"MainMenu MainMenu.csb", "Splash splashLandFernlight.csb", "MainMenu soundOff.png"}},
        {"nothing-here", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const bv::PackReport report = bv::checkLaunchFiles(dir.path() + "/" + c.folder, bv::gamePackNames());
        EXPECT_EQ(report.folderExists, c.exists);
        std::vector<std::string> missing;
        for (const bv::PackProblem& p : report.problems) {
            std::string screens;
            for (const std::string& s : p.screens) screens += (screens.empty() ? "" : ",") + s;
            missing.push_back(screens + " " + p.name.name);
        }
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(report.ok(), c.exists && c.missing.empty());
    }
    const std::string partial = dir.path() + "/partial";
    EXPECT_EQ(bv::refusalLine(bv::checkLaunchFiles(partial, bv::gamePackNames())),
              "the asset pack in " + partial +
                  " is incomplete: missing MainMenu.csb (MainMenu), splashLandFernlight.csb (Splash), soundOff.png "
                  "(MainMenu); brightvale --check-pack " +
                  partial + " lists what is missing");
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
    EXPECT_NE(empty.err.find("MainMenu: scene file MainMenu.csb: missing\n"), std::string::npos) << empty.err;
    Outcome absent = program(dir, "--check-pack " + dir.path() + "/absent");
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err, dir.path() + "/absent: not a folder\n");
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
