#pragma once
// The headless host: runs the game in simulated time from a script, then the monkey.
#include "app/options.h"

namespace bv {

// Runs the program headless; returns the process exit status (app/options.h).
int runHeadless(const ProgramOptions& options);

}  // namespace bv
