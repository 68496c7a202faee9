#include "app/pack_check.h"

#include <filesystem>
#include <system_error>

#include "game/shell/app_delegate.h"

namespace bv {

namespace {

constexpr size_t kNamesInRefusal = 4;

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

bool findInPack(const std::filesystem::path& root, const std::string& name) {
    if (isFile(root / name)) return true;
    for (const char* folder : AppDelegate::searchPaths())
        if (isFile(root / folder / name)) return true;
    return false;
}

PackItem scene(const char* name) { return {PackItemKind::SceneFile, name}; }
PackItem image(const char* name) { return {PackItemKind::Image, name}; }

}  // namespace

const std::vector<ScreenNeeds>& launchScreenNeeds() {
    // Without its scene file a screen is black and nothing on it can be tapped;
    // the main menu also needs its overlay's and exit dialog's files (the back
    // key and the privacy note) and the sound button's faces. Sounds, particles
    // and the images inside scene files only leave a screen poorer, not stuck.
    static const std::vector<ScreenNeeds> needs = {
        {"Policy", {}},
        {"Splash", {scene("splashLandFernlight.csb")}},
        {"MainMenu",
         {scene("MainMenu.csb"), scene("MoreFun.csb"), scene("MainTitle.csb"), scene("MainPlay.csb"),
          scene("BoyGirlMain.csb"), scene("Girl2.csb"), scene("mainAd.csb"), scene("exitMenu.csb"),
          image("soundOn.png"), image("soundOff.png")}},
    };
    return needs;
}

const char* kindName(PackItemKind kind) {
    switch (kind) {
        case PackItemKind::SceneFile:
            return "scene file";
        case PackItemKind::Image:
            return "image";
    }
    return "file";
}

PackReport checkPack(const std::string& folder, const std::vector<ScreenNeeds>& screens) {
    PackReport report;
    report.folder = folder;
    std::error_code ec;
    report.folderExists = !folder.empty() && std::filesystem::is_directory(folder, ec);
    if (!report.folderExists) return report;
    for (const ScreenNeeds& screen : screens)
        for (const PackItem& item : screen.items)
            if (!findInPack(folder, item.name)) report.missing.push_back({screen.screen, item});
    return report;
}

std::string refusalLine(const PackReport& report) {
    const std::string command = "brightvale --check-pack " + report.folder;
    if (!report.folderExists)
        return "no asset pack: " + (report.folder.empty() ? std::string("no folder given") : report.folder) +
               " is not a folder (give the pack with --assets DIR; " + command + " checks one)";
    std::string names;
    for (size_t i = 0; i < report.missing.size() && i < kNamesInRefusal; ++i) {
        const MissingItem& m = report.missing[i];
        names += (i ? ", " : "") + m.item.name + " (" + m.screen + ")";
    }
    if (report.missing.size() > kNamesInRefusal)
        names += " and " + std::to_string(report.missing.size() - kNamesInRefusal) + " more";
    return "the asset pack in " + report.folder + " is incomplete: missing " + names + "; " + command +
           " lists what is missing";
}

std::string fullReport(const PackReport& report) {
    if (!report.folderExists) return refusalLine(report) + "\n";
    std::string out;
    for (const MissingItem& m : report.missing)
        out += m.screen + ": " + kindName(m.item.kind) + " " + m.item.name + " is missing\n";
    if (report.missing.empty())
        out += report.folder + ": the launch screens have everything they need\n";
    else
        out += report.folder + ": " + std::to_string(report.missing.size()) + " item(s) missing\n";
    return out;
}

}  // namespace bv
