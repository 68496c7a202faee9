#pragma once
// Command-line options of the brightvale program.
#include <cstdint>
#include <string>
#include <vector>

#include "app/driver.h"

namespace bv {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSetUp = 1;     // the trace, the writable folder or a window could not be set up
inline constexpr int kExitScript = 2;    // bad options, a script that does not parse, or a command that fails
inline constexpr int kExitStuck = 3;     // the monkey found a stuck screen
inline constexpr int kExitNotBuilt = 4;  // --scene names a scene this program does not build

// The screen --scene opens straight after launch; launch means the game's own first screen.
struct SceneChoice {
    enum class Kind { launch, numbered, story, map, menu };
    Kind kind = Kind::launch;
    unsigned number = 0;  // 1..10 for a numbered scene

    bool isLaunch() const { return kind == Kind::launch; }
    // As --scene takes it: "1" .. "10", "story", "map", "menu" ("launch" for none).
    std::string name() const;
    bool operator==(const SceneChoice&) const = default;
};

// Reads a --scene value; false for anything but 1..10, story, map, menu.
bool parseSceneChoice(const std::string& text, SceneChoice& out);
// Every screen --scene can open: the menu, the story, the map and scenes 1 to 10.
std::vector<SceneChoice> allSceneChoices();

struct ProgramOptions {
    HostOptions host;
    std::string script;
    std::string trace;
    std::string shots;
    double seconds = -1;       // extra game time after the script; -1 = none given
    long seed = -1;            // srand48 seed for test runs; -1 = leave unseeded
    bool stats = false;        // print frame-time statistics at exit
    bool progress = false;     // headless: a line on standard output as each screen is entered
    std::string contactSheet;  // headless: the run's screenshots on one PNG here, at the end
    SceneChoice scene;         // opened straight after launch
    bool monkey = false;       // random input after the script (see app/monkey.h)
    uint64_t monkeySeed = 0;
    long monkeyEvents = 0;
    bool help = false;
    bool verbose = false;    // the debug log on the console too
    std::string record;      // window: write the session as a headless script here
    std::string checkPack;   // check this pack folder, print the report, exit
    std::string learnNames;  // add the names this run asks the pack for to this list
};

// Parses argv; on an error returns false and sets error.
bool parseOptions(const std::vector<std::string>& args, ProgramOptions& out, std::string& error);
// The usage text.
std::string usage();
// The default writable folder: $XDG_DATA_HOME/brightvale or ~/.local/share/brightvale.
std::string defaultWritableFolder();
// The default asset pack: $BV_ASSETS, else the installed pack beside the
// program (<prefix>/share/brightvale for <prefix>/bin/brightvale), else the
// pack of the build the program was made in.
std::string defaultAssetsFolder();

}  // namespace bv
