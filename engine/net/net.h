#pragma once
// Networking: one libcurl multi handle shared by the HTTP client and every
// downloader, driven by poll() from the frame loop on the main thread. No
// thread of our own; completions and their callbacks run inside poll().
#include <cstddef>

namespace engine::net {

// Safety limits every transfer gets on top of its connect timeout. Only http
// and https are ever spoken, also after a redirect.
struct Limits {
    double totalSeconds = 20;          // whole transfer, connect included
    long lowSpeedBytesPerSecond = 64;  // abort when slower than this ...
    long lowSpeedSeconds = 10;         // ... for this many seconds in a row
    long maxRedirects = 3;             // a fourth redirect fails the transfer
};

// Response body cap of an HTTP request unless the request sets its own (64 KiB).
inline constexpr size_t kDefaultMaxBodyBytes = 64 * 1024;
// File size cap of a download unless the downloader sets its own (2 MiB).
inline constexpr size_t kDefaultMaxFileBytes = 2 * 1024 * 1024;
// Connect timeout of a new client or downloader, seconds.
inline constexpr int kDefaultConnectTimeoutSeconds = 4;

// The limits applied to transfers started from now on (tests shorten them).
void setLimits(const Limits& limits);
const Limits& limits();

// Advances every transfer and runs the callbacks of those that finished, on
// the calling (main) thread. With maxWaitSeconds > 0 it then keeps waiting,
// up to that much wall time in all, while anything is still in flight, so a
// prompt server is answered within the same frame; with 0 it never blocks.
// A call from inside a network callback does nothing.
void poll(double maxWaitSeconds);
// Whether any request or download is in flight (or has a result not yet delivered).
bool busy();

}  // namespace engine::net
