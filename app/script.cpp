#include "app/script.h"

#include <cstdio>

#include "engine/core/trace.h"
#include "engine/scene/node.h"

namespace bv {

namespace {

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

std::string seconds(double s) {
    char buf[32];
    snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

}  // namespace

bool ScriptRunner::resolve(const ScriptPoint& point, engine::Vec2& p, std::string& error) {
    if (point.node.empty()) {
        p = point.at;
        return true;
    }
    bool ok = false;
    p = driver_.resolvePoint("@" + point.node, ok);
    if (!ok) error = "no node " + point.node + " in the running scene";
    return ok;
}

bool ScriptRunner::runOne(const ScriptCommand& c, std::string& error) {
    engine::Vec2 p, q;
    if (c.verb == "wait") {
        driver_.advance(c.seconds);
    } else if (c.verb == "until") {
        Watch watch(c.args[0], c.fields);
        if (!driver_.advanceUntil([&] { return watch.matched(); }, c.seconds)) {
            error = "until " + c.args[0] + ": no matching event within " + seconds(c.seconds) + " s";
            return false;
        }
    } else if (c.verb == "tap") {
        if (!resolve(c.points[0], p, error)) return false;
        driver_.tap(p);
    } else if (c.verb == "drag") {
        if (!resolve(c.points[0], p, error) || !resolve(c.points[1], q, error)) return false;
        driver_.drag(p, q, c.seconds);
    } else if (c.verb == "slide") {
        if (!resolve(c.points[0], p, error) || !resolve(c.points[1], q, error)) return false;
        driver_.slide(c.touchId, p, q, c.seconds);
    } else if (c.verb == "down" || c.verb == "move" || c.verb == "up" || c.verb == "cancel") {
        if (!resolve(c.points[0], p, error)) return false;
        if (c.verb == "down")
            driver_.down(c.touchId, p);
        else if (c.verb == "move")
            driver_.move(c.touchId, p);
        else if (c.verb == "up")
            driver_.up(c.touchId, p);
        else
            driver_.cancel(c.touchId, p);
    } else if (c.verb == "key") {
        if (c.keyPhase == ScriptCommand::KeyPhase::press)
            driver_.pressKey(c.key);
        else
            driver_.key(c.key, c.keyPhase == ScriptCommand::KeyPhase::down);
    } else if (c.verb == "size") {
        driver_.resize(c.width, c.height);
    } else if (c.verb == "ad-click") {
        if (!driver_.clickAd()) {
            error = "ad-click: no advertisement panel is shown";
            return false;
        }
    } else if (c.verb == "quit") {
        driver_.quit();
    } else if (c.verb == "tap-if") {
        // Only a node a player could see: absent, hidden or off the screen, nothing happens.
        if (engine::Node* n = driver_.findNode(c.points[0].node); n && Driver::isShown(n))
            driver_.tap(Driver::worldCentre(n));
    } else if (c.verb == "background") {
        driver_.background();
    } else if (c.verb == "foreground") {
        driver_.foreground();
    } else if (c.verb == "screenshot") {
        std::string path = c.args[0];
        if (path[0] != '/' && !shots_.empty()) path = shots_ + "/" + path;
        if (!driver_.screenshot(path)) {
            error = "screenshot " + path + " could not be written";
            return false;
        }
        screenshots_.push_back(path);
    } else if (c.verb == "dump") {
        fputs(driver_.dump().c_str(), stdout);
    }
    return true;
}

bool ScriptRunner::run(const std::vector<ScriptCommand>& commands, std::string& error) {
    for (const auto& c : commands) {
        if (driver_.ended()) return true;
        if (!runOne(c, error)) {
            error.insert(0, whereIs(c) + ": ");
            return false;
        }
    }
    return true;
}

}  // namespace bv
