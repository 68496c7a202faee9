#pragma once
// The headless host: runs the game in simulated time from a script.
#include "app/options.h"

namespace bv {

// Runs the program headless; returns the process exit status
// (0 success, 1 set-up failure, 2 a script that does not parse or fails).
int runHeadless(const ProgramOptions& options);

}  // namespace bv
