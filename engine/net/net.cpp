#include "engine/net/net.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/transfer.h"

namespace engine::net {
namespace detail {
namespace {

// The process-wide multi handle and every transfer started on it. Built on
// first use and never destroyed, so owners destroyed during static
// destruction can still abandon their transfers safely.
class Multi {
public:
    Multi() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
    }

    CURLM* handle() const { return multi_; }
    bool polling = false;
    uint64_t nextId = 1;
    // Ordered by id, so results of one poll are delivered in start order.
    std::map<uint64_t, std::unique_ptr<Transfer>> active;
    std::vector<uint64_t> failedAtStart;

private:
    CURLM* multi_ = nullptr;
};

Multi& multi() {
    static Multi* m = new Multi();
    return *m;
}

size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Counted as it arrives: a server that lies about or omits its length
    // still cannot push more than the cap into memory or onto disk.
    if (n > t->cap - std::min(t->received, t->cap)) {
        t->overCap = true;
        return 0;
    }
    if (!t->consume(data, n)) {
        t->consumeFailed = true;
        return 0;
    }
    t->received += n;
    return n;
}

// Every socket curl opens: a connection only to an address the rule allows,
// judged on the address itself, after any redirect, whatever name led there.
curl_socket_t openSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    if (purpose == CURLSOCKTYPE_IPCXN && !t->rule.allows(&address->addr)) {
        const std::optional<IpAddress> ip = IpAddress::fromSocketAddress(&address->addr);
        t->refused = ip ? ip->text() : "an address of another family";
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Applies the transfer's options; false (with startError set) when curl refuses one.
bool configure(Transfer& t) {
    CURL* e = t.easy;
    const Limits& lim = net::limits();
    bool ok = true;
    auto set = [&](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, t.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(&t)));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onWrite));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&t)));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, lim.maxRedirects));
    set(curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &openSocket));
    set(curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, static_cast<void*>(&t)));
    // A proxy would be the address connected to, and the rule could not see
    // where the request really goes: none is used, whatever the environment says.
    set(curl_easy_setopt(e, CURLOPT_PROXY, ""));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, t.connectTimeoutSeconds) * 1000L));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, std::lround(lim.totalSeconds * 1000.0))));
    set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, lim.lowSpeedBytesPerSecond));
    set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, lim.lowSpeedSeconds));
    // A declared length over the cap fails before any of the body is read.
    set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap)));
    set(curl_easy_setopt(e, CURLOPT_USERAGENT, "Brightvale/1.0"));
    if (!ok) t.startError = "the transfer options were refused";
    return ok;
}

Outcome outcomeOf(Transfer& t, CURLcode result) {
    Outcome o;
    o.bytes = t.received;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &o.status);
    if (!t.startError.empty()) {
        o.error = t.startError;
    } else if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
        o.error = "body larger than " + std::to_string(t.cap) + " bytes";
    } else if (result != CURLE_OK && !t.refused.empty()) {
        o.error = "refused to connect to " + t.refused + ": not a public address";
    } else if (result != CURLE_OK) {
        // curl's detailed messages carry wall-clock figures ("after 2 ms"), which
        // would make two runs of one script log differently: the code's fixed text it is.
        o.error = t.consumeFailed ? "could not store the body" : curl_easy_strerror(result);
    } else {
        o.completed = true;
    }
    return o;
}

// One round: advance curl, deliver what finished, report progress.
void step(Multi& m) {
    int running = 0;
    curl_multi_perform(m.handle(), &running);

    std::vector<std::pair<uint64_t, CURLcode>> done;
    for (uint64_t id : m.failedAtStart) done.emplace_back(id, CURLE_FAILED_INIT);
    m.failedAtStart.clear();
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.handle(), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        if (priv) done.emplace_back(reinterpret_cast<Transfer*>(priv)->id, msg->data.result);
    }

    // A callback may abandon or start transfers: look each one up again.
    for (const auto& [id, result] : done) {
        auto it = m.active.find(id);
        if (it == m.active.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        m.active.erase(it);
        if (t->easy && t->startError.empty()) curl_multi_remove_handle(m.handle(), t->easy);
        t->finish(outcomeOf(*t, result));
    }

    std::vector<uint64_t> live;
    live.reserve(m.active.size());
    for (const auto& [id, t] : m.active) live.push_back(id);
    for (uint64_t id : live) {
        auto it = m.active.find(id);
        if (it != m.active.end()) it->second->progress();
    }
}

struct PollGuard {
    explicit PollGuard(Multi& m) : m_(m) { m_.polling = true; }
    ~PollGuard() { m_.polling = false; }
    Multi& m_;
};

}  // namespace

Transfer::~Transfer() {
    if (easy) curl_easy_cleanup(easy);
}

void start(std::unique_ptr<Transfer> transfer) {
    Multi& m = multi();
    Transfer& t = *transfer;
    t.id = m.nextId++;
    t.rule = connectRule();
    // curl reads the address only up to a NUL: what it fetched would not be what was asked for.
    if (t.startError.empty() && hasControlCharacter(t.url)) t.startError = "the address holds a control character";
    if (t.startError.empty()) {
        if (!m.handle()) {
            t.startError = "networking is unavailable";
        } else if (!(t.easy = curl_easy_init())) {
            t.startError = "could not create a transfer";
        } else if (configure(t) && curl_multi_add_handle(m.handle(), t.easy) != CURLM_OK) {
            t.startError = "could not start the transfer";
        }
    }
    if (!t.startError.empty()) m.failedAtStart.push_back(t.id);
    m.active.emplace(t.id, std::move(transfer));
}

size_t abandonAll(const void* owner) {
    Multi& m = multi();
    size_t count = 0;
    for (auto it = m.active.begin(); it != m.active.end();) {
        if (it->second->owner != owner) {
            ++it;
            continue;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        it = m.active.erase(it);
        if (t->easy && t->startError.empty()) curl_multi_remove_handle(m.handle(), t->easy);
        t->abandon();
        ++count;
    }
    return count;
}

size_t pendingFor(const void* owner) {
    const Multi& m = multi();
    return static_cast<size_t>(
        std::count_if(m.active.begin(), m.active.end(), [owner](const auto& kv) { return kv.second->owner == owner; }));
}

long long expectedBytes(const Transfer& transfer) {
    curl_off_t length = -1;
    if (transfer.easy) curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return static_cast<long long>(length);
}

}  // namespace detail

bool busy() { return !detail::multi().active.empty(); }

void poll(double maxWaitSeconds) {
    using Clock = std::chrono::steady_clock;
    detail::Multi& m = detail::multi();
    if (m.polling || m.active.empty()) return;
    detail::PollGuard guard(m);
    detail::step(m);
    if (!(maxWaitSeconds > 0)) return;

    const auto deadline = Clock::now() + std::chrono::duration<double>(std::min(maxWaitSeconds, 60.0));
    while (!m.active.empty()) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0) break;
        // A transfer that failed at start (queued by a callback) needs no waiting.
        if (m.failedAtStart.empty())
            curl_multi_poll(m.handle(), nullptr, 0, static_cast<int>(remaining.count()), nullptr);
        detail::step(m);
    }
}

}  // namespace engine::net
