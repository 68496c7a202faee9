#include "app/script.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/trace.h"
#include "engine/scene/node.h"
#include "engine/stage.h"

namespace bv {

namespace {

bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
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
    };
    return a;
}

// The key a script names, or nullopt.
std::optional<engine::KeyCode> keyCode(const std::string& name) {
    if (name == "back") return engine::KeyCode::Back;
    if (name == "backspace") return engine::KeyCode::Backspace;
    return std::nullopt;
}

// A frame side in pixels, as --size takes it (0 when not one).
int frameSide(const std::string& s) {
    double d;
    if (!number(s, d) || d != std::floor(d) || d < 16 || d > 8192) return 0;
    return static_cast<int>(d);
}

// Collects events while an `until` waits.
class Watch : public engine::trace::Recorder {
public:
    Watch(std::string kind, std::vector<std::pair<std::string, std::string>> fields)
        : kind_(std::move(kind)), fields_(std::move(fields)) {
        engine::trace::addRecorder(this);
    }
    ~Watch() override { engine::trace::removeRecorder(this); }
    void onEvent(const engine::trace::Event& e) override {
        if (matched_ || e.ev != kind_) return;
        for (const auto& [k, v] : fields_)
            if (!e.get(k) || e.str(k) != v) return;
        matched_ = true;
    }
    bool matched() const { return matched_; }

private:
    std::string kind_;
    std::vector<std::pair<std::string, std::string>> fields_;
    bool matched_ = false;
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
        auto it = arity().find(c.verb);
        if (it == arity().end()) {
            error = "line " + std::to_string(lineNo) + ": unknown command \"" + c.verb + "\"";
            return false;
        }
        int n = static_cast<int>(c.args.size());
        if (n < it->second.first || n > it->second.second) {
            error = "line " + std::to_string(lineNo) + ": wrong number of arguments for " + c.verb;
            return false;
        }
        double d;
        if (c.verb == "wait" && (!number(c.args[0], d) || d < 0)) {
            error = "line " + std::to_string(lineNo) + ": wait needs a number of seconds";
            return false;
        }
        if (c.verb == "key" &&
            (!keyCode(c.args[0]) || (c.args.size() == 2 && c.args[1] != "down" && c.args[1] != "up"))) {
            error = "line " + std::to_string(lineNo) + ": key needs back or backspace, then down, up or nothing";
            return false;
        }
        if (c.verb == "size" && (!frameSide(c.args[0]) || !frameSide(c.args[1]))) {
            error = "line " + std::to_string(lineNo) + ": size needs W H, each 16 to 8192 pixels";
            return false;
        }
        if (c.verb == "tap-if" && c.args[0][0] != '@') {
            error = "line " + std::to_string(lineNo) + ": tap-if needs a node (@PATH)";
            return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

bool ScriptRunner::point(const std::vector<std::string>& args, size_t at, engine::Vec2& p, size_t& used,
                         std::string& error) {
    if (at >= args.size()) {
        error = "a point is missing";
        return false;
    }
    bool ok = false;
    if (args[at][0] == '@') {
        p = driver_.resolvePoint(args[at], ok);
        used = 1;
        if (!ok) error = "no node " + args[at].substr(1) + " in the running scene";
        return ok;
    }
    if (at + 1 >= args.size()) {
        error = "a point needs X and Y";
        return false;
    }
    p = driver_.resolvePoint(args[at] + " " + args[at + 1], ok);
    used = 2;
    if (!ok) error = "bad point " + args[at] + " " + args[at + 1];
    return ok;
}

bool ScriptRunner::runOne(const ScriptCommand& c, std::string& error) {
    const auto& a = c.args;
    double d = 0;
    engine::Vec2 p, q;
    size_t used = 0, used2 = 0;
    if (c.verb == "wait") {
        number(a[0], d);
        driver_.advance(d);
    } else if (c.verb == "until") {
        std::vector<std::pair<std::string, std::string>> fields;
        double timeout = 30;
        for (size_t i = 1; i < a.size(); ++i) {
            if (a[i] == "timeout") {
                if (i + 1 >= a.size() || !number(a[i + 1], timeout)) {
                    error = "timeout needs a number of seconds";
                    return false;
                }
                ++i;
                continue;
            }
            auto eq = a[i].find('=');
            if (eq == std::string::npos) {
                error = "expected field=value, got " + a[i];
                return false;
            }
            fields.emplace_back(a[i].substr(0, eq), a[i].substr(eq + 1));
        }
        Watch watch(a[0], fields);
        if (!driver_.advanceUntil([&] { return watch.matched(); }, timeout)) {
            error = "until " + a[0] + ": no matching event within " + std::to_string(timeout) + " s";
            return false;
        }
    } else if (c.verb == "tap") {
        if (!point(a, 0, p, used, error)) return false;
        driver_.tap(p);
    } else if (c.verb == "drag") {
        if (!point(a, 0, p, used, error) || !point(a, used, q, used2, error)) return false;
        double seconds = 0.5;
        if (used + used2 < a.size() && !number(a[used + used2], seconds)) {
            error = "drag: bad duration";
            return false;
        }
        driver_.drag(p, q, seconds);
    } else if (c.verb == "slide") {
        double id;
        if (!number(a[0], id) || id < 0 || id > 1000) {
            error = "slide: bad touch id";
            return false;
        }
        if (!point(a, 1, p, used, error) || !point(a, 1 + used, q, used2, error)) return false;
        double seconds = 0.5;
        if (1 + used + used2 < a.size() && !number(a[1 + used + used2], seconds)) {
            error = "slide: bad duration";
            return false;
        }
        driver_.slide(static_cast<int>(id), p, q, seconds);
    } else if (c.verb == "down" || c.verb == "move" || c.verb == "up" || c.verb == "cancel") {
        double id;
        if (!number(a[0], id) || id < 0 || id > 1000) {
            error = c.verb + ": bad touch id";
            return false;
        }
        if (!point(a, 1, p, used, error)) return false;
        int i = static_cast<int>(id);
        if (c.verb == "down")
            driver_.down(i, p);
        else if (c.verb == "move")
            driver_.move(i, p);
        else if (c.verb == "up")
            driver_.up(i, p);
        else
            driver_.cancel(i, p);
    } else if (c.verb == "key") {
        const engine::KeyCode code = *keyCode(a[0]);
        if (a.size() == 1)
            driver_.pressKey(code);
        else
            driver_.key(code, a[1] == "down");
    } else if (c.verb == "size") {
        driver_.resize(frameSide(a[0]), frameSide(a[1]));
    } else if (c.verb == "ad-click") {
        if (!driver_.clickAd()) {
            error = "ad-click: no advertisement panel is shown";
            return false;
        }
    } else if (c.verb == "quit") {
        driver_.quit();
    } else if (c.verb == "tap-if") {
        // Only a node a player could see: absent, hidden or off the screen, nothing happens.
        if (engine::Node* n = driver_.findNode(a[0].substr(1)); n && Driver::isShown(n))
            driver_.tap(Driver::worldCentre(n));
    } else if (c.verb == "background") {
        driver_.background();
    } else if (c.verb == "foreground") {
        driver_.foreground();
    } else if (c.verb == "screenshot") {
        std::string path = a[0];
        if (path[0] != '/' && !shots_.empty()) path = shots_ + "/" + path;
        if (!driver_.screenshot(path)) {
            error = "screenshot " + path + " could not be written";
            return false;
        }
    } else if (c.verb == "dump") {
        fputs(driver_.dump().c_str(), stdout);
    }
    return true;
}

bool ScriptRunner::run(const std::vector<ScriptCommand>& commands, std::string& error) {
    for (const auto& c : commands) {
        if (driver_.ended()) return true;
        if (!runOne(c, error)) {
            error.insert(0, "line " + std::to_string(c.line) + ": ");
            return false;
        }
    }
    return true;
}

}  // namespace bv
