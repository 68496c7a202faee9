// The brightvale program as a new user meets it: the console carries only
// warnings, errors and status lines while the whole debug log goes to the
// trace and the log file; a wrong --assets folder is refused with one line
// naming what the launch screens lack; options that are refused say the rule;
// --help lists every option; both hosts end with the same named statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/exit_status.h"
#include "app/options.h"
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
        // A scene file must be one (the start check reads it); the other files only be there.
        const bool sceneFile = name.kind == engine::AskedKind::SceneFile;
        dir.write(folder + "/" + (sceneFile ? "scenes/" : "") + name.name, sceneFile ? R"({"root":{}})" : "x");
    }
}

TEST(PackCheck, TheStartCheckNamesEachMissingFileWithItsLaunchScreen) {
    bvtest::TempDir dir;
    fakePack(dir, "full", {});
    fakePack(dir, "partial", {"MainMenu.csb", "splashLandFernlight.csb", "soundOff.png"});
    dir.write("elsewhere/sounds/exitMenu.csb", R"({"root":{}})");  // found through a search path, as the game looks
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
    for (const char* size : {"10x10", "960x640x", "9000x640", "4294968256x640", "+960x640", " 960x640", "960x 640"}) {
        Outcome run = program(dir, std::string("--headless --size '") + size + "'");
        EXPECT_EQ(run.status, 2) << size;
        EXPECT_NE(run.err.find("--size needs WxH, each side 16 to 8192 pixels"), std::string::npos) << run.err;
    }
}

// Each row of the option table is parsed, in the usage text and in --help:
// a flag never takes the word after it, an option with a value refuses to end
// the line, and the README shows the usage text as the program prints it.
TEST(Options, EveryRowParsesAndIsListed) {
    const std::string help = bv::helpText();
    const std::string usage = bv::usage();
    for (const bv::OptionRow& row : bv::optionTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(help.find("\n  " + std::string(row.name)), std::string::npos) << "a line in --help";
        if (row.synopsis == nullptr || *row.synopsis) {
            EXPECT_NE(usage.find(row.synopsis ? row.synopsis : row.name), std::string::npos) << "in the usage";
        }
        bv::ProgramOptions o;
        std::string error;
        if (row.value) {
            EXPECT_FALSE(bv::parseOptions({row.name}, o, error));
            EXPECT_EQ(error, std::string(row.name) + " needs a value");
        } else {
            EXPECT_TRUE(bv::parseOptions({row.name, "--verbose"}, o, error)) << error;
            EXPECT_TRUE(o.verbose) << "the flag left the next word alone";
        }
    }
    bv::ProgramOptions o;
    std::string error;
    ASSERT_TRUE(bv::parseOptions({"-h", "--size", "320x200", "--no-parental-gate", "--texture-budget", "1.5",
                                  "--headless", "--shots", "here", "--version"},
                                 o, error))
        << error;
    EXPECT_TRUE(o.help && o.version);
    EXPECT_EQ(o.host.width, 320);
    EXPECT_EQ(o.host.height, 200);
    EXPECT_EQ(o.host.parentalGate, std::optional<bool>(false));
    EXPECT_EQ(o.host.textureBudget, 3u << 19);
    EXPECT_EQ(o.shots, "here");
    EXPECT_FALSE(bv::parseOptions({"--verbose", "--fast"}, o, error));
    EXPECT_EQ(error, "unknown option --fast");

    std::string indented;  // as README shows it: a block indented by four spaces
    for (size_t at = 0, end; at < usage.size(); at = end + 1) {
        end = usage.find('\n', at);
        indented += "    " + usage.substr(at, end - at) + "\n";
    }
    EXPECT_NE(bvtest::readFile(std::string(BV_SOURCE_DIR) + "/README.md").find(indented), std::string::npos)
        << "README's program section shows the usage text:\n"
        << indented;
}

TEST(Program, HelpAndVersionGoToStandardOutput) {
    bvtest::TempDir dir;
    Outcome help = program(dir, "--help");
    EXPECT_EQ(help.status, bv::kExitOk);
    EXPECT_EQ(help.out, bv::helpText());
    Outcome version = program(dir, "--version");
    EXPECT_EQ(version.status, bv::kExitOk);
    EXPECT_EQ(version.out.rfind("brightvale ", 0), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
}

// Both hosts end with the same status for the same cause; a window without a
// display has a status of its own, on which scripts/play plays headless. The
// window took an unwritable --trace for no trace at all before.
TEST(Program, BothHostsRefuseWhatCannotBeSetUpAlike) {
    bvtest::TempDir dir;
    dir.write("afile", "");
    // No display for the window host here, whatever the machine has.
    struct Unset {
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        Unset() {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
                const char* v = getenv(name);
                saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
                unsetenv(name);
            }
        }
        ~Unset() {
            for (const auto& [name, v] : saved)
                if (v) setenv(name.c_str(), v->c_str(), 1);
        }
    } noDisplay;
    const std::string writable = " --writable " + dir.path() + "/w --seconds 0";
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"--headless --trace " + dir.path() + "/no/t.jsonl" + writable, bv::kExitSetUp,
         "brightvale: cannot write trace"},
        {"--trace " + dir.path() + "/no/t.jsonl --writable " + dir.path() + "/w", bv::kExitSetUp,
         "brightvale: cannot write trace"},
        {"--headless --seconds 0 --writable " + dir.path() + "/afile/w", bv::kExitSetUp, "afile/w/ cannot be created"},
        {"--writable " + dir.path() + "/w", bv::kExitNoDisplay, "brightvale: no display could be opened"},
        {"--headless --seconds x", bv::kExitScript, "--seconds needs a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome run = program(dir, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// launch says when it cannot set the game up, and then runs none of it.
TEST(DriverLaunch, FailsWithoutAPackOrAWritableFolder) {
    bvtest::TempDir dir;
    dir.write("afile", "");
    const struct {
        const char* what;
        std::string assets, writable;
        bool launches;
    } cases[] = {
        {"both there", BV_TEST_ASSETS, dir.path() + "/w", true},
        {"no writable folder named", BV_TEST_ASSETS, "", false},
        {"no pack", dir.path() + "/nothing", dir.path() + "/w", false},
        {"a pack that is a file", dir.path() + "/afile", dir.path() + "/w", false},
        {"writable folder under a file", BV_TEST_ASSETS, dir.path() + "/afile/w", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool launched = false;
        bv::Driver driver(bv::AppHandlers{[&launched] { launched = true; }, {}, {}});
        bv::HostOptions options;
        options.assets = c.assets;
        options.writable = c.writable;
        EXPECT_EQ(driver.launch(options), c.launches);
        EXPECT_EQ(launched, c.launches);
        driver.shutdown();
    }
}

}  // namespace
