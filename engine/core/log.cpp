#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <utility>

#include "engine/core/trace.h"

namespace engine {
namespace {
bool g_echo = true;
std::set<std::pair<std::string, std::string>>& reported() {
    static std::set<std::pair<std::string, std::string>> s;
    return s;
}
}  // namespace

void logText(const std::string& text) {
    if (g_echo) fprintf(stderr, "[brightvale] %s\n", text.c_str());
    trace::emit("log", {{"text", text}});
}

void log(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    logText(buf);
}

void setLogEcho(bool echo) { g_echo = echo; }

void reportMissing(const std::string& what, const std::string& name) {
    if (!reported().insert({what, name}).second) return;
    log("missing %s: %s", what.c_str(), name.c_str());
    trace::emit("missing", {{"what", what}, {"name", name}});
}

void resetMissingReports() { reported().clear(); }

}  // namespace engine
