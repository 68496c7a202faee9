#pragma once
// The engine's API contract, checked where a caller can break it (a child added
// twice, a listener registered twice): BV_MISUSE_IF(condition, what) is true
// when the call breaks it, and the caller then ignores the call, as a release
// build always does. A debug build stops there at once instead, saying what was
// wrong and where, so that the mistake is found where it is made. Bad data from
// outside (files, the network, the Java side) is never checked this way: it is
// logged and skipped.
namespace engine {
// Says what was misused, where, and aborts.
[[noreturn]] void reportMisuse(const char* what, const char* file, int line);
}  // namespace engine

#ifdef NDEBUG
#define BV_MISUSE_IF(condition, what) (static_cast<bool>(condition))
#else
#define BV_MISUSE_IF(condition, what) \
    (static_cast<bool>(condition) && (::engine::reportMisuse(what, __FILE__, __LINE__), true))
#endif
