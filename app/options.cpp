#include "app/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace bv {

namespace {
constexpr unsigned kScenes = 10;
constexpr long kMaxMonkeyEvents = 1'000'000'000;

// A whole decimal number from 0 to max, nothing else.
bool wholeNumber(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    out = strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && out <= max;
}

// The screens --scene names by a word; the numbered scenes go by their number.
constexpr std::pair<const char*, SceneChoice::Kind> kNamedScreens[] = {
    {"story", SceneChoice::Kind::story}, {"map", SceneChoice::Kind::map}, {"menu", SceneChoice::Kind::menu}};
}  // namespace

std::string SceneChoice::name() const {
    if (kind == Kind::numbered) return std::to_string(number);
    for (const auto& [word, k] : kNamedScreens)
        if (k == kind) return word;
    return "launch";
}

bool parseSceneChoice(const std::string& text, SceneChoice& out) {
    for (const auto& [word, kind] : kNamedScreens) {
        if (text != word) continue;
        out = {kind, 0};
        return true;
    }
    unsigned long long n = 0;
    if (!wholeNumber(text, kScenes, n) || n < 1) return false;
    out = {SceneChoice::Kind::numbered, static_cast<unsigned>(n)};
    return true;
}

std::vector<SceneChoice> allSceneChoices() {
    using Kind = SceneChoice::Kind;
    std::vector<SceneChoice> all = {{Kind::menu, 0}, {Kind::story, 0}, {Kind::map, 0}};
    for (unsigned n = 1; n <= kScenes; ++n) all.push_back({Kind::numbered, n});
    return all;
}

std::string usage() {
    return "usage: brightvale [--headless] [--script FILE] [--trace FILE] [--writable DIR]\n"
           "                  [--assets DIR] [--seconds S] [--feed-server URL] [--shots DIR]\n"
           "                  [--seed N] [--size WxH] [--record FILE] [--verbose]\n"
           "                  [--parental-gate | --no-parental-gate] [--open-links]\n"
           "                  [--stats] [--draw-every-frame] [--texture-budget MIB]\n"
           "                  [--progress] [--contact-sheet FILE]\n"
           "                  [--scene 1..10|story|map|menu] [--monkey SEED --events N]\n"
           "                  [--learn-names FILE]\n"
           "       brightvale --check-pack DIR\n";
}

std::string defaultWritableFolder() {
    if (const char* x = getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/brightvale";
    if (const char* h = getenv("HOME"); h && *h) return std::string(h) + "/.local/share/brightvale";
    return "brightvale-data";
}

std::string defaultAssetsFolder() {
    if (const char* a = getenv("BV_ASSETS"); a && *a) return a;
#ifdef BV_INSTALLED_PACK
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path pack = (exe.parent_path() / BV_INSTALLED_PACK).lexically_normal();
        if (std::filesystem::is_regular_file(pack / "manifest.json", ec)) return pack.string();
    }
#endif
#ifdef BV_DEFAULT_ASSETS
    return BV_DEFAULT_ASSETS;
#else
    return "assets";
#endif
}

bool parseOptions(const std::vector<std::string>& args, ProgramOptions& out, std::string& error) {
    out.host.assets = defaultAssetsFolder();
    out.host.writable = defaultWritableFolder();
    out.host.headless = false;
    bool eventsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            dst = args[++i];
            return true;
        };
        std::string v;
        unsigned long long n = 0;
        if (a == "--headless")
            out.host.headless = true;
        else if (a == "--help" || a == "-h")
            out.help = true;
        else if (a == "--verbose")
            out.verbose = true;
        else if (a == "--record") {
            if (!value(out.record)) return false;
        } else if (a == "--check-pack") {
            if (!value(out.checkPack)) return false;
        } else if (a == "--learn-names") {
            if (!value(out.learnNames)) return false;
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--trace") {
            if (!value(out.trace)) return false;
        } else if (a == "--writable") {
            if (!value(out.host.writable)) return false;
        } else if (a == "--assets") {
            if (!value(out.host.assets)) return false;
        } else if (a == "--feed-server") {
            if (!value(out.host.feedServer)) return false;
        } else if (a == "--shots") {
            if (!value(out.shots)) return false;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            char* end = nullptr;
            double d = strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(d) || d < 0 || d > kMaxAdvanceSeconds) {
                error = "--seconds needs a number of seconds from 0 to " +
                        std::to_string(static_cast<long>(kMaxAdvanceSeconds));
                return false;
            }
            out.seconds = d;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!wholeNumber(v, 0x7fffffffffffffffULL, n)) {
                error = "--seed needs a whole number, 0 or more";
                return false;
            }
            out.seed = static_cast<long>(n);
        } else if (a == "--scene") {
            if (!value(v)) return false;
            if (!parseSceneChoice(v, out.scene)) {
                error = "--scene needs 1 to 10, story, map or menu";
                return false;
            }
        } else if (a == "--monkey") {
            if (!value(v)) return false;
            if (!wholeNumber(v, ~0ULL, n)) {
                error = "--monkey needs a seed, a whole number";
                return false;
            }
            out.monkey = true;
            out.monkeySeed = n;
        } else if (a == "--events") {
            if (!value(v)) return false;
            if (!wholeNumber(v, kMaxMonkeyEvents, n)) {
                error = "--events needs a whole number up to " + std::to_string(kMaxMonkeyEvents);
                return false;
            }
            out.monkeyEvents = static_cast<long>(n);
            eventsGiven = true;
        } else if (a == "--parental-gate" || a == "--no-parental-gate") {
            out.host.parentalGate = a == "--parental-gate";
        } else if (a == "--open-links") {
            out.host.openLinks = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            int w = 0, h = 0, used = 0;
            if (sscanf(v.c_str(), "%dx%d%n", &w, &h, &used) != 2 || used != static_cast<int>(v.size()) || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = "--size needs WxH, each side 16 to 8192 pixels (as 960x640)";
                return false;
            }
            out.host.width = w;
            out.host.height = h;
        } else if (a == "--stats") {
            out.stats = true;
        } else if (a == "--progress") {
            out.progress = true;
        } else if (a == "--contact-sheet") {
            if (!value(out.contactSheet)) return false;
        } else if (a == "--draw-every-frame") {
            out.host.drawEveryFrame = true;
        } else if (a == "--texture-budget") {
            if (!value(v)) return false;
            char* end = nullptr;
            double mib = strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(mib) || mib < 0 || mib > 4096) {
                error = "--texture-budget needs MiB from 0 to 4096";
                return false;
            }
            out.host.textureBudget = static_cast<size_t>(mib * 1024 * 1024);
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (out.monkey != eventsGiven) {
        error = "--monkey and --events go together";
        return false;
    }
    // The monkey plays in simulated time only.
    if (out.monkey) out.host.headless = true;
    return true;
}

}  // namespace bv
