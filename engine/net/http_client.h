#pragma once
// HttpClient: GET requests with a completion callback, run on the shared
// multi handle and completed inside engine::net::poll() on the main thread.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/net.h"

namespace engine::net {

class HttpClient;
struct HttpResponse;

// Runs once per request, inside poll(). The response lives only for the call.
using HttpCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// One GET request, a plain value: send() keeps its own copy.
struct HttpRequest {
    std::string url;                             // http:// or https:// only
    std::string tag;                             // handed back in the response
    HttpCallback callback;                       // may be empty
    size_t maxBodyBytes = kDefaultMaxBodyBytes;  // a longer body fails the request
};

// What a request produced.
struct HttpResponse {
    // The whole body arrived and the status is 2xx.
    bool succeeded = false;
    // Last HTTP status; 0 when no answer arrived (refused, timed out, ...).
    long responseCode = 0;
    // The body; empty unless it arrived whole (never a truncated body).
    std::vector<char> body;
    // Why it did not succeed ("" when it did).
    std::string errorText;
    std::string tag;
    std::string url;

    // The body as text.
    std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

class HttpClient {
public:
    // The process-wide client, created on first use.
    static HttpClient* getInstance();
    // Destroys the client: its pending requests are abandoned and their
    // callbacks never run. A later getInstance() creates a fresh client.
    static void destroyInstance();

    // Connect timeout of requests sent from now on, whole seconds (default 4, at least 1).
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return connectTimeout_; }
    // Starts the request. Never calls back from inside: even a request that
    // cannot start (bad scheme, no memory) is answered at the next poll().
    void send(const HttpRequest& request);
    // Requests sent and not yet answered.
    size_t pendingCount() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    HttpClient() = default;
    ~HttpClient();

    int connectTimeout_ = kDefaultConnectTimeoutSeconds;
};

}  // namespace engine::net
