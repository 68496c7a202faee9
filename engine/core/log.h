#pragma once
// The debug log: short free-text lines, echoed to standard error and recorded
// in the trace as "log" events.
#include <string>

namespace engine {

// printf-style debug line.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes text as one debug line.
void logText(const std::string& text);
// Whether log lines are also written to standard error (default true).
void setLogEcho(bool echo);

// A packaging fault: a file, node or animation the game names is not there.
// Logged and recorded ("missing" event) once per what+name per process.
void reportMissing(const std::string& what, const std::string& name);
// Forgets what has been reported (tests start from a clean slate).
void resetMissingReports();

}  // namespace engine
