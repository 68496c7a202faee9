#include "engine/core/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/core/trace.h"

namespace engine {
namespace {

using LogFile = LogState::File;

// A log line longer than this is cut in the file (the trace keeps it whole).
constexpr size_t kMaxFileLineBytes = 8 * 1024;
// Disk space kept allocated past the end of the log for the lines to come and
// for the last one, so that a full disk never cuts a line short and the file
// can still say why it ends.
constexpr off_t kReservedBytes = 16 * 1024;
[[maybe_unused]] constexpr off_t kReserveStep = 64 * 1024;  // unused where there is no fallocate

LogFile& logFile() { return LogState::current().file; }

std::set<std::pair<std::string, std::string>>& reported() { return LogState::current().reported; }

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool truncateTo(int fd, off_t size) { return ftruncate(fd, size) == 0; }

// Makes sure disk space is allocated up to end, without changing the file's
// size. False when the disk has no room for it.
bool allocateTo(LogFile& f, off_t end) {
    if (!f.canAllocate || end <= f.allocatedTo) return true;
#if defined(FALLOC_FL_KEEP_SIZE) && !defined(__EMSCRIPTEN__)  // the browser's C library declares no fallocate
    for (off_t want : {end + kReserveStep, end}) {
        if (fallocate(f.fd, FALLOC_FL_KEEP_SIZE, f.allocatedTo, want - f.allocatedTo) == 0) {
            f.allocatedTo = want;
            return true;
        }
        if (errno == EOPNOTSUPP || errno == ENOSYS) {
            f.canAllocate = false;  // then only a short write shows a full disk
            return true;
        }
    }
    return false;
#else
    f.canAllocate = false;
    return true;
#endif
}

// Appends one whole line, or nothing: a write cut short is taken back.
// Returns 0, or the errno of the failure.
int appendLine(LogFile& f, const std::string& line) {
    if (writeAll(f.fd, line)) {
        f.size += static_cast<off_t>(line.size());
        return 0;
    }
    const int error = errno;
    // Back to the last whole line; the caller stops writing either way.
    if (truncateTo(f.fd, f.size)) lseek(f.fd, f.size, SEEK_SET);
    return error;
}

std::string fileLine(LogLevel level, const std::string& text) {
    char stamp[48];
    snprintf(stamp, sizeof stamp, "%.3f %s ", trace::now(), logLevelName(level));
    std::string line = stamp;
    if (text.size() > kMaxFileLineBytes) {
        line.append(text, 0, kMaxFileLineBytes);
        line += "...";
    } else {
        line += text;
    }
    for (size_t i = std::char_traits<char>::length(stamp); i < line.size(); ++i)
        if (line[i] == '\n') line[i] = ' ';  // one line each, whatever the text holds
    line += '\n';
    return line;
}

// The last line of a log that ends before the run does.
void stop(LogFile& f, const std::string& why) {
    f.stopped = true;
    appendLine(f, fileLine(LogLevel::Warning, "logging stopped: " + why + "; later lines are only in the trace"));
}

std::string reasonOf(int error) {
    return error == ENOSPC || error == EDQUOT ? std::string("the disk is full") : std::string(strerror(error));
}

void closeFile(LogFile& f) {
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.fd < 0) return;
    // Gives back the space allocated ahead of the end.
    if (f.allocatedTo > f.size) truncateTo(f.fd, f.size);
    close(f.fd);
    f.fd = -1;
}

void writeToFile(const std::string& text, LogLevel level) {
    LogFile& f = logFile();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.fd < 0 || f.stopped) return;
    const std::string line = fileLine(level, text);
    const off_t end = f.size + static_cast<off_t>(line.size());
    if (end + kReservedBytes > kMaxLogFileBytes) return stop(f, "the log file reached its 16 MiB");
    // The line goes in only with room for the last line still kept after it.
    if (!allocateTo(f, end + kReservedBytes)) return stop(f, reasonOf(errno));
    if (int error = appendLine(f, line)) stop(f, reasonOf(error));
}

void vlog(LogLevel level, const char* fmt, va_list ap) {
    char buf[1024];
    vsnprintf(buf, sizeof buf, fmt, ap);
    logText(buf, level);
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "debug";
}

void logText(const std::string& text, LogLevel level) {
    const LogState& state = LogState::current();
    if (state.echo && level >= state.consoleLevel) {
        if (level >= LogLevel::Warning)
            fprintf(stderr, "[brightvale] %s: %s\n", logLevelName(level), text.c_str());
        else
            fprintf(stderr, "[brightvale] %s\n", text.c_str());
    }
    writeToFile(text, level);
    trace::emit("log", {{"text", text}});
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(LogLevel::Debug, fmt, ap);
    va_end(ap);
}

void logInfo(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(LogLevel::Info, fmt, ap);
    va_end(ap);
}

void logWarning(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(LogLevel::Warning, fmt, ap);
    va_end(ap);
}

void logError(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vlog(LogLevel::Error, fmt, ap);
    va_end(ap);
}

void setLogEcho(bool echo) { LogState::current().echo = echo; }

void setConsoleLevel(LogLevel lowest) { LogState::current().consoleLevel = lowest; }

LogLevel getConsoleLevel() { return LogState::current().consoleLevel; }

bool openLogFile(const std::string& path, const std::string& header) {
    closeLogFile();
    if (path.empty()) return false;
    std::rename(path.c_str(), (path + ".1").c_str());  // keep the run before; nothing there is fine
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    LogFile& f = logFile();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.fd = fd;
    f.size = 0;
    f.allocatedTo = 0;
    f.canAllocate = true;
    f.stopped = false;
    const std::string first = header.empty() ? "" : "# " + header + "\n";
    // No room even for the header and the last line: no log file this run.
    if (!allocateTo(f, static_cast<off_t>(first.size()) + kReservedBytes) || appendLine(f, first) != 0) {
        close(fd);
        f.fd = -1;
        unlink(path.c_str());
        return false;
    }
    return true;
}

void closeLogFile() { closeFile(logFile()); }

void reportMissing(const std::string& what, const std::string& name) {
    if (!reported().insert({what, name}).second) return;
    logWarning("missing %s: %s", what.c_str(), name.c_str());
    trace::emit("missing", {{"what", what}, {"name", name}});
}

void reportMalformed(const std::string& what, const std::string& name, const std::string& line) {
    if (!reported().insert({"malformed " + what, name}).second) return;
    logWarning("%s", line.c_str());
    trace::emit("malformed", {{"what", what}, {"name", name}});
}

void resetMissingReports() { reported().clear(); }

LogState::~LogState() { closeFile(file); }

}  // namespace engine
