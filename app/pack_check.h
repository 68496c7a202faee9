#pragma once
// Checks an asset pack folder against what the screens need before the game
// starts, so that a wrong --assets folder is refused with a clear line instead
// of a black window. The table covers the launch screens (Policy, Splash,
// MainMenu); further screens are further rows of the same table.
#include <string>
#include <vector>

namespace bv {

enum class PackItemKind { SceneFile, Image };

struct PackItem {
    PackItemKind kind;
    std::string name;  // as the game names it ("MainMenu.csb", "soundOn.png")
};

// What one screen cannot do without.
struct ScreenNeeds {
    std::string screen;  // the screen's class ("MainMenu")
    std::vector<PackItem> items;
};

// Policy, Splash and MainMenu: the scene files they load or run timelines
// from, and the images of the controls the code draws itself.
const std::vector<ScreenNeeds>& launchScreenNeeds();

struct MissingItem {
    std::string screen;
    PackItem item;
};

struct PackReport {
    std::string folder;
    bool folderExists = false;
    std::vector<MissingItem> missing;
    bool ok() const { return folderExists && missing.empty(); }
};

// Looks every item up as the game does: folder/name, then folder/<search
// path>/name for each of the game's search paths. Touches nothing.
PackReport checkPack(const std::string& folder, const std::vector<ScreenNeeds>& screens);
// "scene file", "image".
const char* kindName(PackItemKind kind);
// One line for a refusal at start: what is missing (the first few, then how
// many more) and the --check-pack command that lists everything. No newline.
std::string refusalLine(const PackReport& report);
// The whole report, one missing item a line ("MainMenu: scene file MainMenu.csb"),
// then a summary line; ends with a newline.
std::string fullReport(const PackReport& report);

}  // namespace bv
