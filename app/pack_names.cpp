#include "app/pack_names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bv {

namespace {

using engine::AskedKind;
using engine::AskedName;

struct KindWords {
    AskedKind kind;
    const char* word;         // in the text form
    const char* description;  // in reports
};

constexpr KindWords kKinds[] = {
    {AskedKind::SceneFile, "scene", "scene file"},
    {AskedKind::Node, "node", "node"},
    {AskedKind::Animation, "animation", "animation"},
    {AskedKind::Image, "image", "image"},
    {AskedKind::FramePicture, "frame", "frame-animation picture"},
    {AskedKind::Sound, "sound", "sound"},
    {AskedKind::ParticleFile, "particles", "particle file"},
};

const char* wordOf(AskedKind kind) {
    for (const KindWords& k : kKinds)
        if (k.kind == kind) return k.word;
    return "?";
}

bool kindOf(const std::string& word, AskedKind& out) {
    for (const KindWords& k : kKinds)
        if (word == k.word) {
            out = k.kind;
            return true;
        }
    return false;
}

// An image and a frame of a frame animation are the same file to a pack.
AskedName asFile(AskedName name) {
    if (name.kind == AskedKind::Image) name.kind = AskedKind::FramePicture;
    return name;
}

const char kHeader[] =
    "# The names the game asks its asset pack for, each with the screens that ask,\n"
    "# learned by playing the game on its placeholder pack: written by `make pack-names`,\n"
    "# do not edit. brightvale --check-pack checks a pack against it (docs/assets.md).\n"
    "# kind TAB name TAB screens; a screen with a * after it asks while it is being built\n";

const char kBuiltIn[] =
#include "pack_names.inc"
    ;

}  // namespace

namespace {

struct BuiltIn {
    PackNames names;
    PackNames building;
};

const BuiltIn& builtIn() {
    static const BuiltIn list = [] {
        BuiltIn parsed;
        std::string error;
        // The build embeds a file the tests parse, so this holds; an empty list checks nothing.
        if (!parsePackNames(kBuiltIn, parsed.names, error, &parsed.building)) parsed = {};
        return parsed;
    }();
    return list;
}

}  // namespace

const PackNames& gamePackNames() { return builtIn().names; }

const PackNames& gamePackBuildNames() { return builtIn().building; }

const char* kindDescription(AskedKind kind) {
    for (const KindWords& k : kKinds)
        if (k.kind == kind) return k.description;
    return "name";
}

bool isFileKind(AskedKind kind) { return kind != AskedKind::Node && kind != AskedKind::Animation; }

std::string sceneFileOf(const AskedName& name) {
    if (isFileKind(name.kind)) return name.name;
    return name.name.substr(0, name.name.find(':'));
}

std::string partInSceneFile(const AskedName& name) {
    const size_t colon = name.name.find(':');
    return isFileKind(name.kind) || colon == std::string::npos ? std::string() : name.name.substr(colon + 1);
}

bool parsePackNames(const std::string& text, PackNames& out, std::string& error, PackNames* building) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.front() == '#') continue;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        AskedName name;
        if (tab2 == std::string::npos || !kindOf(line.substr(0, tab1), name.kind) || tab2 == tab1 + 1) {
            error = "line " + std::to_string(number) + ": not <kind> TAB <name> TAB <screens>";
            return false;
        }
        name.name = line.substr(tab1 + 1, tab2 - tab1 - 1);
        if (!isFileKind(name.kind) && name.name.find(':') == std::string::npos) {
            error = "line " + std::to_string(number) + ": a " + wordOf(name.kind) + " is named <file>:<name>";
            return false;
        }
        std::set<std::string>& screens = out[name];
        std::istringstream list(line.substr(tab2 + 1));
        for (std::string screen; std::getline(list, screen, ',');) {
            const bool built = !screen.empty() && screen.back() == '*';
            if (built) screen.pop_back();
            // A name with a * of its own would be read back as another name with the mark.
            if (screen.find('*') != std::string::npos) {
                error = "line " + std::to_string(number) + ": a screen is <name> or <name>*, with no other *";
                return false;
            }
            if (built && building) (*building)[name].insert(screen);
            screens.insert(screen);
        }
    }
    return true;
}

std::string formatPackNames(const PackNames& names, const PackNames* building) {
    PackNames files, built;
    for (const auto& [name, screens] : names) {
        const bool alsoAFrame = name.kind == AskedKind::Image && names.count(asFile(name));
        const AskedName& as = alsoAFrame ? asFile(name) : name;
        files[as].insert(screens.begin(), screens.end());
        if (!building) continue;
        if (auto it = building->find(name); it != building->end())
            built[as].insert(it->second.begin(), it->second.end());
    }
    std::string out = kHeader;
    for (const auto& [name, screens] : files) {
        // A name that would break its line cannot be a file or node of a pack anyway.
        if (name.name.find_first_of("\t\n\r") != std::string::npos) continue;
        out += std::string(wordOf(name.kind)) + "\t" + name.name + "\t";
        const auto marked = built.find(name);
        bool first = true;
        for (const std::string& screen : screens) {
            out += (first ? "" : ",") + screen;
            if (marked != built.end() && marked->second.count(screen)) out += "*";
            first = false;
        }
        out += "\n";
    }
    return out;
}

void mergePackNames(PackNames& names, const PackNames& more) {
    for (const auto& [name, screens] : more) names[name].insert(screens.begin(), screens.end());
}

bool learnAskedNames(const std::string& file, std::string& error) {
    PackNames names, building;
    if (std::ifstream in(file, std::ios::binary); in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (!parsePackNames(text.str(), names, error, &building)) {
            error = file + ": " + error;
            return false;
        }
    }
    mergePackNames(names, engine::asked::names());
    mergePackNames(building, engine::asked::namesAskedWhileBuilding());
    const std::string temporary = file + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << formatPackNames(names, &building);
        if (!out.flush()) {
            error = "cannot write " + temporary + ": " + strerror(errno);
            return false;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + file + ": " + strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::vector<AskedName> namesLacking(const PackNames& names, const PackNames& asked) {
    std::set<AskedName> have;
    for (const auto& entry : names) have.insert(asFile(entry.first));
    std::vector<AskedName> lacking;
    for (const auto& entry : asked)
        if (!have.count(asFile(entry.first))) lacking.push_back(entry.first);
    return lacking;
}

}  // namespace bv
