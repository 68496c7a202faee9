// The browser build's network backend: every transfer is a fetch() run by the
// page (platform/web/library_net.js), with the limits the desktop's libcurl
// backend applies. The page only buffers what arrives; poll() takes it on the
// main thread and delivers it here, so bodies, outcomes and callbacks follow
// the same rules and order as with libcurl (docs/web.md).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/net/net.h"
#include "engine/net/transfer.h"

extern "C" {
// Starts fetching url for transfer id (library_net.js).
void bv_net_start(int id, const char* url, double totalMs, double lowSpeedBytes, double lowSpeedMs, double cap);
// Aborts and forgets transfer id.
void bv_net_forget(int id);
// How transfer id stands: kInFlight, kDone or a failure below.
int bv_net_state(int id);
// Bytes of body buffered and not yet taken.
int bv_net_buffered(int id);
// Moves up to size buffered bytes into out; returns how many.
int bv_net_take(int id, char* out, int size);
// The address a redirect led to, into out when it fits: its length in bytes,
// 0 when the answer came from the address asked, -1 before any answer.
int bv_net_final_url(int id, char* out, int size);
// The HTTP status received (0 when none), the declared length (-1 unknown).
int bv_net_status(int id);
double bv_net_expected(int id);
}

namespace engine::net {
namespace detail {
namespace {

// What bv_net_state reports.
enum State : int {
    kInFlight = 0,
    kDone = 1,             // the whole body arrived
    kTimedOut = 2,         // the total time or the low-speed limit ran out
    kOverCap = 3,          // a declared or received length over the cap
    kNetworkError = 4,     // fetch failed: refused, unreachable, not allowed by the browser
    kRefusedRedirect = 5,  // redirected to an address that is not http or https
    kRefusedAddress = 6,   // the connect rule refused the address (Transfer::refused says why)
};

// The text each failure is logged with; those libcurl also reports use its
// words, so that a run logs the same in the browser and on the desktop.
std::string failureText(int state, const Transfer& t) {
    switch (state) {
        case kTimedOut:
            return "Timeout was reached";
        case kOverCap:
            return "body larger than " + std::to_string(t.cap) + " bytes";
        case kRefusedRedirect:
            return "a redirect to an address that is not http or https";
        case kRefusedAddress:
            return t.refused;
        default:
            return "the browser could not fetch it";
    }
}

// The scheme check libcurl makes of an address before any request (only http
// and https are spoken), with libcurl's words.
std::string schemeRefusal(const std::string& url) {
    const size_t colon = url.find(':');
    const bool named = colon != std::string::npos && colon > 0 &&
                       std::all_of(url.begin(), url.begin() + static_cast<long>(colon), [](char c) {
                           return isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                       });
    std::string scheme = named ? url.substr(0, colon) : "";
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return tolower(c); });
    if (scheme == "http" || scheme == "https")
        return url.compare(colon, 3, "://") == 0 ? "" : "URL using bad/illegal format or missing URL";
    return named ? "Unsupported protocol" : "URL using bad/illegal format or missing URL";
}

struct Transfers {
    bool polling = false;
    int nextId = 1;
    // Ordered by id, so results of one poll are delivered in start order.
    std::map<int, std::unique_ptr<Transfer>> active;
    std::set<int> answered;  // transfers whose answer's address has been judged
};

// The browser follows redirects itself and shows neither the address connected
// to nor the hops, only the address of the answer. When that differs from the
// one asked, the connect rule judges it as a URL (a host given by number that
// is loopback or private, unless the feed server is there), before any byte
// of the body is taken. Returns the refusal, "" when the answer may be used or
// has not come yet.
std::string refusalOfAnswer(Transfers& m, Transfer& t, int id) {
    if (m.answered.count(id)) return "";
    std::string final(256, '\0');
    int n = bv_net_final_url(id, final.data(), static_cast<int>(final.size()));
    if (n < 0) return "";
    if (n >= static_cast<int>(final.size())) {  // room for the NUL the page writes
        final.resize(static_cast<size_t>(n) + 1);
        n = bv_net_final_url(id, final.data(), n + 1);
    }
    m.answered.insert(id);
    final.resize(static_cast<size_t>(std::max(n, 0)));
    if (final.empty()) return "";
    const std::string refusal = t.rule.refusalFor(final);
    return refusal.empty() ? "" : "a redirect refused: " + refusal;
}

Transfers& transfers() {
    static auto* t = new Transfers();
    return *t;
}

// Moves what the page buffered into the transfer, within its cap; false when it went over.
bool takeBody(Transfer& t, int id, std::vector<char>& scratch) {
    for (int n = bv_net_buffered(id); n > 0; n = bv_net_buffered(id)) {
        scratch.resize(static_cast<size_t>(n));
        const int got = bv_net_take(id, scratch.data(), n);
        const auto size = static_cast<size_t>(got);
        if (size > t.cap - std::min(t.received, t.cap)) {
            t.overCap = true;
            return false;
        }
        if (!t.consume(scratch.data(), size)) {
            t.consumeFailed = true;
            return false;
        }
        t.received += size;
    }
    return true;
}

Outcome outcomeOf(Transfer& t, int state) {
    Outcome o;
    o.bytes = t.received;
    o.status = t.startError.empty() ? bv_net_status(static_cast<int>(t.id)) : 0;
    if (!t.startError.empty())
        o.error = t.startError;
    else if (t.overCap)
        o.error = failureText(kOverCap, t);
    else if (t.consumeFailed)
        o.error = "could not store the body";
    else if (state != kDone)
        o.error = failureText(state, t);
    else
        o.completed = true;
    return o;
}

// One round: take what arrived, deliver what finished, report progress.
// Returns whether anything was delivered.
bool step(Transfers& m) {
    std::vector<std::pair<uint64_t, int>> done;
    std::vector<char> scratch;
    for (auto& [id, t] : m.active) {
        const int jsId = static_cast<int>(id);
        if (!t->startError.empty()) {
            done.emplace_back(id, kNetworkError);
            continue;
        }
        if (t->refused = refusalOfAnswer(m, *t, jsId); !t->refused.empty()) {
            done.emplace_back(id, kRefusedAddress);
            continue;
        }
        if (!takeBody(*t, jsId, scratch)) {
            done.emplace_back(id, kOverCap);
            continue;
        }
        if (const int state = bv_net_state(jsId); state != kInFlight) done.emplace_back(id, state);
    }
    // A callback may abandon or start transfers: look each one up again.
    for (const auto& [id, state] : done) {
        auto it = m.active.find(static_cast<int>(id));
        if (it == m.active.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        m.active.erase(it);
        m.answered.erase(static_cast<int>(id));
        const Outcome o = outcomeOf(*t, state);
        if (t->startError.empty()) bv_net_forget(static_cast<int>(id));
        t->finish(o);
    }
    std::vector<int> live;
    live.reserve(m.active.size());
    for (const auto& [id, t] : m.active) live.push_back(id);
    for (int id : live) {
        auto it = m.active.find(id);
        if (it != m.active.end()) it->second->progress();
    }
    return !done.empty();
}

// Whether a transfer has an outcome waiting to be delivered.
bool anyReady(const Transfers& m) {
    return std::any_of(m.active.begin(), m.active.end(), [](const auto& kv) {
        return !kv.second->startError.empty() || bv_net_state(kv.first) != kInFlight;
    });
}

}  // namespace

Transfer::~Transfer() = default;

void start(std::unique_ptr<Transfer> transfer) {
    Transfers& m = transfers();
    Transfer& t = *transfer;
    const int id = m.nextId++;
    t.id = static_cast<uint64_t>(id);
    t.rule = connectRule();
    if (t.startError.empty() && hasControlCharacter(t.url)) t.startError = "the address holds a control character";
    if (t.startError.empty()) t.startError = schemeRefusal(t.url);
    // The page cannot see the address it connects to: a host given by number is
    // judged before the request, a name only where its answer came from.
    if (t.startError.empty()) t.startError = t.rule.refusalFor(t.url);
    if (t.startError.empty()) {
        const Limits& lim = limits();
        bv_net_start(id, t.url.c_str(), std::max(1.0, std::round(lim.totalSeconds * 1000.0)),
                     static_cast<double>(lim.lowSpeedBytesPerSecond), static_cast<double>(lim.lowSpeedSeconds) * 1000.0,
                     static_cast<double>(t.cap));
    }
    m.active.emplace(id, std::move(transfer));
}

size_t abandonAll(const void* owner) {
    Transfers& m = transfers();
    size_t count = 0;
    for (auto it = m.active.begin(); it != m.active.end();) {
        if (it->second->owner != owner) {
            ++it;
            continue;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        if (t->startError.empty()) bv_net_forget(it->first);
        m.answered.erase(it->first);
        it = m.active.erase(it);
        t->abandon();
        ++count;
    }
    return count;
}

size_t pendingFor(const void* owner) {
    const Transfers& m = transfers();
    return static_cast<size_t>(
        std::count_if(m.active.begin(), m.active.end(), [owner](const auto& kv) { return kv.second->owner == owner; }));
}

long long expectedBytes(const Transfer& transfer) {
    if (!transfer.startError.empty()) return -1;
    return static_cast<long long>(bv_net_expected(static_cast<int>(transfer.id)));
}

}  // namespace detail

bool busy() { return !detail::transfers().active.empty(); }

// The page cannot block: a poll never waits. In lockstep (maxWaitSeconds > 0)
// it goes on delivering while outcomes are ready, so that a transfer a callback
// starts and that fails before any request (or one already answered) lands in
// the same frame, as with libcurl.
void poll(double maxWaitSeconds) {
    detail::Transfers& m = detail::transfers();
    if (m.polling || m.active.empty()) return;
    m.polling = true;
    bool delivered = detail::step(m);
    while (maxWaitSeconds > 0 && delivered && detail::anyReady(m)) delivered = detail::step(m);
    m.polling = false;
}

}  // namespace engine::net
