#pragma once
// The headless script: one command a line, run against a Driver. See docs/headless.md.
#include <string>
#include <vector>

#include "app/driver.h"

namespace bv {

struct ScriptCommand {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

// Parses a whole script; on a line that does not parse returns false and sets
// error to "line N: why".
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

class ScriptRunner {
public:
    // Screenshots with relative names go to shotsDir ("" = the current folder).
    ScriptRunner(Driver& driver, std::string shotsDir) : driver_(driver), shots_(std::move(shotsDir)) {}
    // Runs every command; false at the first that fails (error says which and why).
    bool run(const std::vector<ScriptCommand>& commands, std::string& error);

private:
    bool runOne(const ScriptCommand& c, std::string& error);
    bool point(const std::vector<std::string>& args, size_t at, engine::Vec2& p, size_t& used, std::string& error);
    Driver& driver_;
    std::string shots_;
};

}  // namespace bv
