#include "engine/core/asked_names.h"

#include "engine/core/trace.h"

namespace engine::asked {
namespace {

Notes& notes() { return Notes::current(); }

}  // namespace

void start() {
    notes() = Notes{};
    notes().on = true;
}

void stop() { notes().on = false; }

bool isOn() { return notes().on; }

void note(AskedKind kind, const std::string& name) { note(kind, name, ""); }

void note(AskedKind kind, const std::string& name, const std::string& screen) {
    Notes& n = notes();
    if (!n.on || name.empty() || name.front() == '/') return;
    AskedName asked{kind, name};
    if (!screen.empty())
        n.names[asked].insert(screen);
    else if (n.building || n.running.empty())
        n.unclaimed.insert(std::move(asked));
    else {
        // In the frame that built it, a screen's entering hooks ask for what its first frame shows.
        if (trace::currentFrame() == n.runningSince) n.askedBuilding[asked].insert(n.running);
        n.names[asked].insert(n.running);
    }
}

void noteFamily(AskedKind kind, const std::string& prefix, int first, int last, const std::string& suffix) {
    if (!notes().on) return;
    for (int k = first; k <= last; ++k) note(kind, std::string(prefix).append(std::to_string(k)).append(suffix));
}

void sceneBuilding() {
    if (notes().on) notes().building = true;
}

void sceneHandedOver(const std::string& screen) {
    Notes& n = notes();
    if (!n.on) return;
    for (const AskedName& asked : n.unclaimed) {
        n.names[asked].insert(screen);
        n.askedBuilding[asked].insert(screen);
    }
    n.unclaimed.clear();
    n.building = false;
}

void sceneRunning(const std::string& screen) {
    if (!notes().on) return;
    notes().running = screen;
    notes().runningSince = trace::currentFrame();
}

std::map<AskedName, std::set<std::string>> names() {
    std::map<AskedName, std::set<std::string>> all = notes().names;
    for (const AskedName& asked : notes().unclaimed) all[asked].insert("");
    return all;
}

std::map<AskedName, std::set<std::string>> namesAskedWhileBuilding() { return notes().askedBuilding; }

}  // namespace engine::asked
