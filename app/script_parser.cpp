#include "app/script_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/driver.h"

namespace bv {

namespace {

constexpr double kDefaultUntilTimeout = 30;
constexpr double kDefaultDragSeconds = 0.5;

// A finite decimal number and nothing else.
bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

bool duration(const std::string& s, double& out) { return number(s, out) && out >= 0 && out <= kMaxAdvanceSeconds; }

std::string durationRule(const std::string& what) {
    return what + " needs a number of seconds from 0 to " + std::to_string(static_cast<long>(kMaxAdvanceSeconds));
}

// How many words each verb takes after it (points count as 2 words or 1 "@path").
const std::map<std::string, std::pair<int, int>>& arity() {
    static const std::map<std::string, std::pair<int, int>> a = {
        {"wait", {1, 1}},
        {"until", {1, 64}},
        {"tap", {1, 2}},
        {"drag", {2, 5}},
        {"down", {2, 3}},
        {"move", {2, 3}},
        {"up", {2, 3}},
        {"cancel", {2, 3}},
        {"key", {1, 2}},
        {"background", {0, 0}},
        {"foreground", {0, 0}},
        {"screenshot", {1, 1}},
        {"dump", {0, 0}},
        {"slide", {3, 6}},
        // The window's recordings (docs/headless.md) and shown-only taps.
        {"size", {2, 2}},
        {"ad-click", {0, 0}},
        {"quit", {0, 0}},
        {"tap-if", {1, 1}},
        // Another script's commands, here (resolved by loadScript).
        {"include", {1, 1}},
    };
    return a;
}

class LineParser {
public:
    explicit LineParser(ScriptCommand& c) : c_(c) {}

    // Fills in what the words say; false with error set when they do not parse.
    bool parse(std::string& error) {
        const auto& a = c_.args;
        const std::string& verb = c_.verb;
        size_t at = 0;
        if (verb == "wait") {
            if (!duration(a[0], c_.seconds)) return fail(error, durationRule("wait"));
        } else if (verb == "until") {
            return untilArgs(error);
        } else if (verb == "tap") {
            if (!point(at, error)) return false;
        } else if (verb == "drag") {
            if (!point(at, error) || !point(at, error)) return false;
            c_.seconds = kDefaultDragSeconds;
            if (at < a.size() && !duration(a[at++], c_.seconds)) return fail(error, durationRule("drag"));
        } else if (verb == "down" || verb == "move" || verb == "up" || verb == "cancel" || verb == "slide") {
            double id = 0;
            if (!number(a[at++], id) || id < 0 || id > kMaxScriptTouchId || id != std::floor(id))
                return fail(error, verb + " needs a touch id from 0 to " + std::to_string(kMaxScriptTouchId));
            c_.touchId = static_cast<int>(id);
            if (!point(at, error)) return false;
            if (verb == "slide") {
                if (!point(at, error)) return false;
                c_.seconds = kDefaultDragSeconds;
                if (at < a.size() && !duration(a[at++], c_.seconds)) return fail(error, durationRule("slide"));
            }
        } else if (verb == "key") {
            return keyArgs(error);
        } else if (verb == "size") {
            if (!frameSide(a[0], c_.width) || !frameSide(a[1], c_.height))
                return fail(error, "size needs W H, each " + std::to_string(kMinFrameSide) + " to " +
                                       std::to_string(kMaxFrameSide) + " pixels");
        } else if (verb == "tap-if") {
            if (a[0][0] != '@' || !point(at, error)) return fail(error, "tap-if needs a node (@PATH)");
        }
        if (at != 0 && at != a.size()) return fail(error, "unexpected \"" + a[at] + "\" after " + verb);
        return true;
    }

private:
    static bool fail(std::string& error, const std::string& why) {
        error = why;
        return false;
    }

    bool point(size_t& at, std::string& error) {
        const auto& a = c_.args;
        if (at >= a.size()) return fail(error, c_.verb + ": a point is missing");
        ScriptPoint p;
        if (a[at][0] == '@') {
            p.node = a[at].substr(1);
            if (p.node.empty()) return fail(error, c_.verb + ": \"@\" needs a node name");
            ++at;
        } else {
            double x = 0, y = 0;
            if (at + 1 >= a.size() || !number(a[at], x) || !number(a[at + 1], y) ||
                std::fabs(x) > kMaxScriptCoordinate || std::fabs(y) > kMaxScriptCoordinate)
                return fail(error, c_.verb + ": a point is X Y in design coordinates or @NODE");
            p.at = {static_cast<float>(x), static_cast<float>(y)};
            at += 2;
        }
        c_.points.push_back(std::move(p));
        return true;
    }

    bool keyArgs(std::string& error) {
        const auto& a = c_.args;
        using Phase = ScriptCommand::KeyPhase;
        c_.key = a[0] == "back" ? engine::KeyCode::Back : a[0] == "backspace" ? engine::KeyCode::Backspace : c_.key;
        const bool phaseOk = a.size() == 1 || a[1] == "down" || a[1] == "up";
        if (c_.key == engine::KeyCode::None || !phaseOk)
            return fail(error, "key needs back or backspace, then down, up or nothing");
        c_.keyPhase = a.size() == 1 ? Phase::press : a[1] == "down" ? Phase::down : Phase::up;
        return true;
    }

    static bool frameSide(const std::string& s, int& out) {
        double d = 0;
        if (!number(s, d) || d != std::floor(d) || d < kMinFrameSide || d > kMaxFrameSide) return false;
        out = static_cast<int>(d);
        return true;
    }

    bool untilArgs(std::string& error) {
        const auto& a = c_.args;
        c_.seconds = kDefaultUntilTimeout;
        for (size_t i = 1; i < a.size(); ++i) {
            if (a[i] == "timeout") {
                if (i + 1 >= a.size() || !duration(a[i + 1], c_.seconds)) return fail(error, durationRule("timeout"));
                ++i;
                continue;
            }
            auto eq = a[i].find('=');
            if (eq == std::string::npos || eq == 0) return fail(error, "expected field=value, got " + a[i]);
            c_.fields.emplace_back(a[i].substr(0, eq), a[i].substr(eq + 1));
        }
        return true;
    }

    ScriptCommand& c_;
};

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        ScriptCommand c;
        c.line = lineNo;
        if (!(words >> c.verb)) continue;
        for (std::string w; words >> w;) c.args.push_back(w);
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        auto it = arity().find(c.verb);
        if (it == arity().end()) {
            error = where + "unknown command \"" + c.verb + "\"";
            return false;
        }
        int n = static_cast<int>(c.args.size());
        if (n < it->second.first || n > it->second.second) {
            error = where + "wrong number of arguments for " + c.verb;
            return false;
        }
        std::string why;
        if (!LineParser(c).parse(why)) {
            error = where + why;
            return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

namespace {

bool readFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    if (text.size() > kMaxScriptBytes) {
        error = path + " is too large";
        return false;
    }
    return true;
}

// Loads path (named as the including script wrote it, "" for the script run)
// into out; open holds the files being loaded, so that a loop is refused.
bool loadInto(const std::filesystem::path& path, const std::string& name, std::vector<std::filesystem::path>& open,
              std::vector<ScriptCommand>& out, std::string& error) {
    std::string text;
    if (!readFile(path.string(), text, error)) return false;
    std::vector<ScriptCommand> commands;
    if (!parseScript(text, commands, error)) {
        if (!name.empty()) error.insert(0, name + " ");
        return false;
    }
    std::error_code ec;
    open.push_back(std::filesystem::weakly_canonical(path, ec));
    for (ScriptCommand& c : commands) {
        c.file = name;
        if (c.verb != "include") {
            out.push_back(std::move(c));
            continue;
        }
        const std::filesystem::path included = path.parent_path() / c.args[0];
        const std::string where = whereIs(c) + ": ";
        if (std::find(open.begin(), open.end(), std::filesystem::weakly_canonical(included, ec)) != open.end()) {
            error = where + c.args[0] + " includes itself";
            return false;
        }
        if (static_cast<int>(open.size()) > kMaxIncludeDepth) {
            error = where + "includes deeper than " + std::to_string(kMaxIncludeDepth) + " files";
            return false;
        }
        const std::string includedName =
            name.empty() ? c.args[0] : (std::filesystem::path(name).parent_path() / c.args[0]).string();
        std::string inner;
        if (!loadInto(included, includedName, open, out, inner)) {
            error = inner.rfind("cannot read", 0) == 0 || inner.find(" is too large") != std::string::npos
                        ? where + inner
                        : inner;
            return false;
        }
    }
    open.pop_back();
    return true;
}

}  // namespace

bool loadScript(const std::string& path, std::vector<ScriptCommand>& out, std::string& error) {
    std::vector<std::filesystem::path> open;
    return loadInto(path, "", open, out, error);
}

std::string whereIs(const ScriptCommand& c) {
    return (c.file.empty() ? "" : c.file + " ") + "line " + std::to_string(c.line);
}

}  // namespace bv
