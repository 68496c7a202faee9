#pragma once
// Checks an asset pack folder against the names the game asks for
// (app/pack_names.h): `--check-pack DIR` checks every name, finding each file
// as the game does and parsing or decoding it; the start check only looks for
// the files the launch screens ask for, so that a wrong --assets folder is
// refused with one clear line instead of a black window.
#include <string>
#include <vector>

#include "app/pack_names.h"

namespace bv {

struct PackProblem {
    engine::AskedName name;
    std::set<std::string> screens;  // the screens that ask for it
    bool missing = true;            // else malformed
    std::string what;               // "missing", "not in MainMenu.csb", "malformed: ..."
};

struct PackReport {
    std::string folder;
    bool folderExists = false;
    size_t checked = 0;  // names checked
    std::vector<PackProblem> problems;
    bool ok() const { return folderExists && problems.empty(); }
    size_t missingCount() const;
};

// The screens the game shows from launch before the player does anything.
const std::vector<std::string>& launchScreens();

// Every name in names: a file is found in folder where the game's search paths
// find it; a scene file loads and holds the nodes and animations named in it;
// an image decodes; a particle file parses; a sound is a sound file. Each
// problem once (a node or animation of a scene file that is missing or
// malformed is not checked). Sets and restores the engine's file lookup.
PackReport checkPack(const std::string& folder, const PackNames& names);
// Only whether the files the launch screens ask for are there (a few hundred
// lookups, nothing read): what the program checks before it starts.
PackReport checkLaunchFiles(const std::string& folder, const PackNames& names);

// One line for a refusal at start: what is missing (the first few, then how
// many more) and the --check-pack command that lists everything. No newline.
std::string refusalLine(const PackReport& report);
// The whole report: one problem a line ("MainMenu: scene file MainMenu.csb:
// missing"), then a summary line; ends with a newline.
std::string fullReport(const PackReport& report);

}  // namespace bv
