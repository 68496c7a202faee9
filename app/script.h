#pragma once
// The headless script run against a Driver. See docs/headless.md.
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/script_parser.h"

namespace bv {

class ScriptRunner {
public:
    // Screenshots with relative names go to shotsDir ("" = the current folder).
    ScriptRunner(Driver& driver, std::string shotsDir) : driver_(driver), shots_(std::move(shotsDir)) {}
    // Runs every command (as parseScript made them); false at the first that
    // fails (error says which line and why).
    bool run(const std::vector<ScriptCommand>& commands, std::string& error);

    // The screenshots written so far, in order, as their paths.
    const std::vector<std::string>& screenshots() const { return screenshots_; }

private:
    bool runOne(const ScriptCommand& c, std::string& error);
    bool resolve(const ScriptPoint& point, engine::Vec2& p, std::string& error);
    Driver& driver_;
    std::string shots_;
    std::vector<std::string> screenshots_;
};

}  // namespace bv
