#include "app/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

namespace {

using Value = const std::string&;

// Readers of what cannot be wrong: a text kept as given, a flag set.
template <auto field>
bool text(ProgramOptions& o, Value v, std::string&) {
    o.*field = v;
    return true;
}
template <auto field>
bool hostText(ProgramOptions& o, Value v, std::string&) {
    o.host.*field = v;
    return true;
}
template <auto field>
bool flag(ProgramOptions& o, Value, std::string&) {
    o.*field = true;
    return true;
}
template <auto field>
bool hostFlag(ProgramOptions& o, Value, std::string&) {
    o.host.*field = true;
    return true;
}
template <bool on>
bool gate(ProgramOptions& o, Value, std::string& error) {
    if (o.host.parentalGate == !on) {
        error = "--parental-gate and --no-parental-gate ask for opposite things: give one";
        return false;
    }
    o.host.parentalGate = on;
    return true;
}

bool noAds(ProgramOptions& o, Value, std::string&) {
    o.host.ads = false;
    return true;
}

// An http:// or https:// address with a host (and at most a port and a path
// after it), of visible ASCII: what the feeds' paths are appended to.
bool isServerAddress(const std::string& url) {
    size_t at = 0;
    for (const char* scheme : {"http://", "https://"})
        if (url.rfind(scheme, 0) == 0) at = strlen(scheme);
    if (at == 0) return false;
    if (!std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < 127; })) return false;
    const size_t end = url.find_first_of("/?#", at);
    const std::string authority = url.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (authority.find('@') != std::string::npos) return false;  // no user name or password in it
    const size_t colon = authority.rfind(':');
    const bool bracketed = !authority.empty() && authority.front() == '[';
    std::string host = authority, port;
    if (colon != std::string::npos && (!bracketed || authority.find(']') < colon)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        unsigned long long n = 0;
        if (!wholeNumber(port, 65535, n) || n == 0) return false;
    }
    return !host.empty() && host != "[]" && url.find_first_of("?#", at) == std::string::npos;
}

bool feedServer(ProgramOptions& o, Value v, std::string& error) {
    if (!isServerAddress(v)) {
        error = "--feed-server needs an http:// or https:// address with a host, as http://127.0.0.1:8765";
        return false;
    }
    o.host.feedServer = v;
    return true;
}

bool seconds(ProgramOptions& o, Value v, std::string& error) {
    char* end = nullptr;
    const double d = strtod(v.c_str(), &end);
    if (v.empty() || *end || !std::isfinite(d) || d < 0 || d > kMaxAdvanceSeconds) {
        error =
            "--seconds needs a number of seconds from 0 to " + std::to_string(static_cast<long>(kMaxAdvanceSeconds));
        return false;
    }
    o.seconds = d;
    return true;
}

bool seed(ProgramOptions& o, Value v, std::string& error) {
    unsigned long long n = 0;
    if (!wholeNumber(v, 0x7fffffffffffffffULL, n)) {
        error = "--seed needs a whole number, 0 or more";
        return false;
    }
    o.seed = static_cast<long>(n);
    return true;
}

bool scene(ProgramOptions& o, Value v, std::string& error) {
    if (parseSceneChoice(v, o.scene)) return true;
    error = "--scene needs 1 to 10, story, map or menu";
    return false;
}

bool monkey(ProgramOptions& o, Value v, std::string& error) {
    unsigned long long n = 0;
    if (!wholeNumber(v, ~0ULL, n)) {
        error = "--monkey needs a seed, a whole number";
        return false;
    }
    o.monkey = true;
    o.monkeySeed = n;
    return true;
}

bool events(ProgramOptions& o, Value v, std::string& error) {
    unsigned long long n = 0;
    if (!wholeNumber(v, kMaxMonkeyEvents, n)) {
        error = "--events needs a whole number up to " + std::to_string(kMaxMonkeyEvents);
        return false;
    }
    o.monkeyEvents = static_cast<long>(n);
    return true;
}

bool size(ProgramOptions& o, Value v, std::string& error) {
    // Digits only on each side: sscanf's %d took signs and blanks, and wrapped
    // a number too large for an int (4294968256 read as 960).
    const size_t x = v.find('x');
    unsigned long long w = 0, h = 0;
    if (x == std::string::npos || !wholeNumber(v.substr(0, x), 8192, w) || !wholeNumber(v.substr(x + 1), 8192, h) ||
        w < 16 || h < 16) {
        error = "--size needs WxH, each side 16 to 8192 pixels (as 960x640)";
        return false;
    }
    o.host.width = static_cast<int>(w);
    o.host.height = static_cast<int>(h);
    return true;
}

bool textureBudget(ProgramOptions& o, Value v, std::string& error) {
    char* end = nullptr;
    const double mib = strtod(v.c_str(), &end);
    if (v.empty() || *end || !std::isfinite(mib) || mib < 0 || mib > 4096) {
        error = "--texture-budget needs MiB from 0 to 4096";
        return false;
    }
    o.host.textureBudget = static_cast<size_t>(mib * 1024 * 1024);
    return true;
}

bool noPrefetch(ProgramOptions& o, Value, std::string&) {
    o.host.prefetch = false;
    return true;
}

bool pace(ProgramOptions& o, Value v, std::string& error) {
    char* end = nullptr;
    const double factor = strtod(v.c_str(), &end);
    if (v.empty() || *end || !std::isfinite(factor) || factor < 0 || factor > 1000) {
        error = "--pace needs a factor from 0 to 1000";
        return false;
    }
    o.host.pace = factor;
    return true;
}

// The rows: a new option is one more.
const OptionRow kOptions[] = {
    {.name = "--headless",
     .help = "play in simulated time, without a window (docs/headless.md)",
     .apply = hostFlag<&HostOptions::headless>},
    {.name = "--script",
     .value = "FILE",
     .hosts = Hosts::headless,
     .help = "the touches, keys and waits to play (docs/headless.md)",
     .apply = text<&ProgramOptions::script>},
    {.name = "--trace",
     .value = "FILE",
     .help = "write every event of the game to FILE, one JSON object a line",
     .apply = text<&ProgramOptions::trace>},
    {.name = "--writable",
     .value = "DIR",
     .help = "settings, downloads and the log (default $XDG_DATA_HOME/brightvale)",
     .apply = hostText<&HostOptions::writable>},
    {.name = "--assets",
     .value = "DIR",
     .help = "the asset pack (default $BV_ASSETS, the installed pack or the build's)",
     .apply = hostText<&HostOptions::assets>},
    {.name = "--seconds",
     .value = "S",
     .hosts = Hosts::headless,
     .help = "game time played after the script and the monkey (10 s without)",
     .apply = seconds},
    {.name = "--feed-server",
     .value = "URL",
     .help = "the promotion server, http:// or https:// (default: the build's, if it names one)",
     .apply = feedServer},
    {.name = "--shots",
     .value = "DIR",
     .hosts = Hosts::headless,
     .help = "where the script's screenshots with relative names go",
     .apply = text<&ProgramOptions::shots>},
    {.name = "--seed", .value = "N", .help = "seed the game's random numbers, so that a run repeats", .apply = seed},
    {.name = "--size",
     .value = "WxH",
     .help = "the frame in pixels, each side 16 to 8192 (default 960x640)",
     .apply = size},
    {.name = "--record",
     .value = "FILE",
     .hosts = Hosts::window,
     .help = "write what is played as a script that replays it headless",
     .apply = text<&ProgramOptions::record>},
    {.name = "--verbose", .help = "the game's debug log on the console too", .apply = flag<&ProgramOptions::verbose>},
    {.name = "--parental-gate",
     .help = "an adult check in front of every link out, kept for later launches",
     .apply = gate<true>,
     .synopsis = "[--parental-gate | --no-parental-gate]"},
    {.name = "--no-parental-gate",
     .help = "no adult check in front of links out, kept for later launches",
     .apply = gate<false>,
     .synopsis = ""},
    {.name = "--open-links",
     .hosts = Hosts::window,
     .help = "open store and privacy links in the system browser",
     .apply = hostFlag<&HostOptions::openLinks>},
    {.name = "--no-ads", .help = "no simulated banner or interstitial, as on a device without ads", .apply = noAds},
    {.name = "--stats", .help = "print frame-time statistics at exit", .apply = flag<&ProgramOptions::stats>},
    {.name = "--draw-every-frame",
     .help = "draw every frame as a device does (the window always does), not only for pictures",
     .apply = hostFlag<&HostOptions::drawEveryFrame>},
    {.name = "--show-names",
     .help = "tag each picture on the screen with its node's name, for artists and bug reports",
     .apply = hostFlag<&HostOptions::showNames>},
    {.name = "--texture-budget",
     .value = "MIB",
     .help = "the MiB of decoded pictures kept for reuse",
     .apply = textureBudget},
    {.name = "--no-prefetch",
     .help = "decode each screen's pictures and sounds when it asks, not ahead (the game plays the same)",
     .apply = noPrefetch},
    {.name = "--pace",
     .value = "FACTOR",
     .hosts = Hosts::headless,
     .help = "leave the work ahead the idle time of a device FACTOR times faster than real time (4: a phone)",
     .apply = pace},
    {.name = "--scene",
     .value = "SCREEN",
     .help = "open a screen straight after launch: 1 to 10 (a scene), story, map or menu",
     .apply = scene,
     .synopsis = "[--scene 1..10|story|map|menu]"},
    {.name = "--monkey",
     .value = "SEED",
     .hosts = Hosts::headless,
     .help = "seeded random play after the script (with --events)",
     .apply = monkey,
     .synopsis = "[--monkey SEED --events N]"},
    {.name = "--events",
     .value = "N",
     .hosts = Hosts::headless,
     .help = "how many input events the monkey sends",
     .apply = events,
     .synopsis = ""},
    {.name = "--progress",
     .help = "a line on standard output as each screen is entered",
     .apply = flag<&ProgramOptions::progress>},
    {.name = "--contact-sheet",
     .value = "FILE",
     .hosts = Hosts::headless,
     .help = "the script's screenshots in order on one PNG, at the end (with --script)",
     .apply = text<&ProgramOptions::contactSheet>},
    {.name = "--learn-names",
     .value = "FILE",
     .help = "add the names this run asks the asset pack for to the list in FILE",
     .apply = text<&ProgramOptions::learnNames>},
    {.name = "--check-pack",
     .value = "DIR",
     .help = "check a whole asset pack against every name the game asks for",
     .apply = text<&ProgramOptions::checkPack>,
     .alone = true},
    {.name = "--help",
     .help = "print this help and exit",
     .apply = flag<&ProgramOptions::help>,
     .synopsis = "--help | --version",
     .alias = "-h",
     .alone = true},
    {.name = "--version",
     .help = "print the program's version and exit",
     .apply = flag<&ProgramOptions::version>,
     .synopsis = "",
     .alone = true},
};

constexpr const char* kProgram = "brightvale";
constexpr size_t kUsageWidth = 80;

// "NAME VALUE", or only the name of a flag.
std::string spelled(const OptionRow& row) {
    return std::string(row.name) + (row.value ? std::string(" ") + row.value : "");
}

std::string synopsisOf(const OptionRow& row) {
    if (row.synopsis) return row.synopsis;
    return row.alone ? spelled(row) : "[" + spelled(row) + "]";
}

}  // namespace

std::span<const OptionRow> optionTable() { return kOptions; }

const OptionRow* findOption(const std::string& name) {
    for (const OptionRow& row : kOptions)
        if (name == row.name || (row.alias && name == row.alias)) return &row;
    return nullptr;
}

std::string usage() {
    // "usage: brightvale [...] [...]" wrapped under the first option, then
    // each mode of its own under the program's name.
    const std::string lead = "usage: ";
    const std::string indent(lead.size() + strlen(kProgram) + 1, ' ');
    std::string text = lead + kProgram;
    size_t column = indent.size() - 1;
    for (const OptionRow& row : kOptions) {
        const std::string words = synopsisOf(row);
        if (row.alone || words.empty()) continue;
        if (column > indent.size() && column + 1 + words.size() > kUsageWidth) {
            text += "\n";
            text += indent;
            column = indent.size();
        } else {
            text += ' ';
            ++column;
        }
        text += words;
        column += words.size();
    }
    text += '\n';
    for (const OptionRow& row : kOptions)
        if (row.alone && !synopsisOf(row).empty())
            text.append(lead.size(), ' ').append(kProgram).append(" ").append(synopsisOf(row)).append("\n");
    return text;
}

std::string helpText() {
    constexpr size_t kColumn = 24;
    std::string text = usage() + "\n";
    for (const OptionRow& row : kOptions) {
        std::string names = "  " + spelled(row) + (row.alias ? std::string(", ") + row.alias : "");
        names.resize(std::max(kColumn, names.size() + 2), ' ');
        const char* only = row.hosts == Hosts::window ? "window: " : row.hosts == Hosts::headless ? "headless: " : "";
        text += names + only + row.help + "\n";
    }
    return text;
}

std::string versionLine() { return std::string(kProgram) + " " + BV_VERSION; }

namespace {
// Refuses an option the chosen host cannot do, in one line, rather than leave it unused.
bool hostsAllow(const std::vector<const OptionRow*>& given, bool headless, std::string& error) {
    for (const OptionRow* row : given) {
        if (row->hosts == Hosts::headless && !headless) {
            error = std::string(row->name) + " works only in a headless run: add --headless";
            return false;
        }
        if (row->hosts == Hosts::window && headless) {
            error = std::string(row->name) + " works only in the window: leave out --headless";
            return false;
        }
    }
    return true;
}
}  // namespace

bool parseOptions(const std::vector<std::string>& args, ProgramOptions& out, std::string& error) {
    out.host.assets = defaultAssetsFolder();
    out.host.writable = defaultWritableFolder();
    out.host.headless = false;
    std::vector<const OptionRow*> given;
    for (size_t i = 0; i < args.size(); ++i) {
        const OptionRow* row = findOption(args[i]);
        if (!row) {
            error = "unknown option " + args[i];
            return false;
        }
        std::string value;
        if (row->value) {
            if (i + 1 >= args.size()) {
                error = args[i] + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!row->apply(out, value, error)) return false;
        given.push_back(row);
    }
    if (out.monkey != (out.monkeyEvents >= 0)) {
        error = "--monkey and --events go together";
        return false;
    }
    if (!hostsAllow(given, out.host.headless, error)) return false;
    if (!out.contactSheet.empty() && out.script.empty()) {
        error = "--contact-sheet needs --script: the sheet holds the script's screenshots";
        return false;
    }
    return true;
}

}  // namespace bv
