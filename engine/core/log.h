#pragma once
// The debug log: short free-text lines, each recorded in the trace as a "log"
// event (its text only, whatever its level), written to the log file when one
// is open, and echoed to standard error from a level up (Info by default), so
// that the game's diagnostics do not drown the lines a person should read.
#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace engine {

// Debug: the game's and the engine's diagnostics. Info: the program's own
// status lines. Warning: a fault the run survives (a missing or refused file,
// no audio device, settings that cannot be stored). Error: the run cannot go on.
enum class LogLevel { Debug, Info, Warning, Error };

// printf-style debug line.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// printf-style lines at the other levels.
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes text as one line at a level.
void logText(const std::string& text, LogLevel level = LogLevel::Debug);
// Whether lines are echoed to standard error at all (default true).
void setLogEcho(bool echo);
// The lowest level echoed to standard error (default Info; Debug shows everything).
void setConsoleLevel(LogLevel lowest);
LogLevel getConsoleLevel();
// "debug", "info", "warning", "error".
const char* logLevelName(LogLevel level);

// Writes every later line, of every level, to path as "<game seconds> <level>
// <text>", each written whole (a line break inside a text becomes a space). A
// file already there is kept as path + ".1" (the run before). A header, if
// given, is the first line, after "# ": what the run is (it is not a log line,
// so not in the trace). Disk space is kept allocated ahead of the end, so that
// when the disk fills up (or the file nears kMaxLogFileBytes) the file ends
// with a whole line "logging stopped: <why>; ...", never with part of a line,
// and later lines go only to the trace and the console. False if it cannot be
// opened or the disk has no room even for that.
bool openLogFile(const std::string& path, const std::string& header = "");
// Closes the log file (nothing if none is open).
void closeLogFile();
inline constexpr long kMaxLogFileBytes = 16L * 1024 * 1024;

// A packaging fault: a file, node or animation the game names is not there.
// Logged (a warning) and recorded ("missing" event) once per what+name per process.
void reportMissing(const std::string& what, const std::string& name);
// A packaging fault of another kind: a file the game names is there but cannot
// be used. Logged (a warning, line as given: what is wrong with it) and
// recorded ("malformed" event) once per what+name per process, however often
// the game asks for it.
void reportMalformed(const std::string& what, const std::string& name, const std::string& line);
// Forgets what has been reported (tests and each launch start from a clean slate).
void resetMissingReports();

// What the log keeps for one engine context (engine/context.h); the functions
// above use the current context's.
struct LogState {
    // The log file; lines may come from any thread, so it has a lock of its own.
    struct File {
        std::mutex mutex;
        int fd = -1;
        off_t size = 0;           // bytes written
        off_t allocatedTo = 0;    // disk space is allocated up to here
        bool canAllocate = true;  // false where the file system cannot allocate ahead
        bool stopped = false;
    };
    bool echo = true;
    LogLevel consoleLevel = LogLevel::Info;
    File file;
    std::set<std::pair<std::string, std::string>> reported;  // what + name

    LogState() = default;
    ~LogState();  // closes the file
    LogState(const LogState&) = delete;
    LogState& operator=(const LogState&) = delete;
    // The current context's.
    static LogState& current();
};

}  // namespace engine
