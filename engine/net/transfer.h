#pragma once
// Internal to engine/net: one transfer on the shared multi handle. The HTTP
// client and the downloader derive from Transfer; net.cpp (libcurl) or, in the
// browser build, net_web.cpp (fetch) owns every started transfer, applies the
// safety options and delivers the outcome.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/net/address_rule.h"

namespace engine::net::detail {

// How a transfer ended, as the owner needs it.
struct Outcome {
    bool completed = false;  // the whole body arrived (HTTP status not judged)
    long status = 0;         // last HTTP status, 0 when none was received
    size_t bytes = 0;        // body bytes accepted
    std::string error;       // why it did not complete ("" when completed)
};

class Transfer {
public:
    virtual ~Transfer();

    // Takes the next piece of the body, already within the cap; false aborts.
    virtual bool consume(const char* data, size_t size) = 0;
    // Runs once, after the transfer has left the multi handle. May run any
    // callback: the owner can be destroyed or start new transfers meanwhile.
    virtual void finish(const Outcome& outcome) = 0;
    // Runs instead of finish when the owner abandons the transfer.
    virtual void abandon() {}
    // Runs after each poll step while the transfer is in flight.
    virtual void progress() {}

    std::string url;
    const void* owner = nullptr;  // abandonAll(owner) drops it
    long connectTimeoutSeconds = 4;
    size_t cap = 0;          // body bytes allowed
    std::string startError;  // set before start(): fails at the next poll

    // Maintained by net.cpp (or net_web.cpp).
    ConnectRule rule;     // where it may connect, as it was when started
    std::string refused;  // what the rule refused last (an address; fetch: why), "" when none
    uint64_t id = 0;
    void* easy = nullptr;  // curl's easy handle (a CURL*); unused by fetch
    size_t received = 0;
    bool overCap = false;
    bool consumeFailed = false;
};

// Whether url holds a byte below 0x20 or DEL (a NUL would cut it short for curl).
bool hasControlCharacter(const std::string& url);
// Takes ownership and starts the transfer. Never calls back from inside:
// a transfer that cannot start (an address with a control character among
// them) fails at the next poll.
void start(std::unique_ptr<Transfer> transfer);
// Drops every transfer of owner without finishing it (abandon() runs). Returns how many.
size_t abandonAll(const void* owner);
// Transfers of owner still in flight.
size_t pendingFor(const void* owner);
// Expected body size of a transfer in flight, -1 when unknown.
long long expectedBytes(const Transfer& transfer);

}  // namespace engine::net::detail
