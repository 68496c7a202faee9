/*
 * Turns each HTTP request into a transfer on the shared multi handle and its outcome into a
 * response. send() copies the request into an HttpTransfer and hands ownership to detail::start().
 * During poll() the body gathers in that transfer, then finish() builds the response and runs the
 * callback. The client keeps no request list: the owner pointer ties transfers to it.
 */
#include "engine/net/http_client.h"

#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/net/transfer.h"

namespace engine::net {
namespace {

HttpClient* s_instance = nullptr;

class HttpTransfer : public detail::Transfer {
public:
    HttpTransfer(HttpClient* client, HttpRequest request) : client_(client), request_(std::move(request)) {}

    // Never refuses data, since the cap was checked before this call.
    bool consume(const char* data, size_t size) override {
        body_.insert(body_.end(), data, data + size);
        return true;
    }

    void finish(const detail::Outcome& o) override {
        HttpResponse response;
        response.tag = request_.tag;
        response.url = request_.url;
        response.responseCode = o.status;
        // Completed means the body arrived, whatever the status: a 404 keeps its body but reports
        // "HTTP status 404", while a transfer cut short drops its partial body.
        if (o.completed) {
            response.body = std::move(body_);
            response.succeeded = o.status >= 200 && o.status < 300;
            if (!response.succeeded) response.errorText = "HTTP status " + std::to_string(o.status);
        } else {
            response.errorText = o.error;
        }
        trace::emit("http", {{"url", request_.url},
                             {"status", o.status},
                             {"ok", response.succeeded},
                             {"bytes", static_cast<long long>(o.bytes)}});
        if (!response.succeeded) log("http: GET %s failed: %s", request_.url.c_str(), response.errorText.c_str());
        // The callback may destroy the client or send more requests: nothing
        // of this transfer's owner is touched after it.
        HttpCallback callback = std::move(request_.callback);
        if (callback) callback(client_, &response);
    }

private:
    HttpClient* client_;
    HttpRequest request_;
    std::vector<char> body_;
};

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = s_instance;
    // Cleared before the delete, so getInstance() called during destruction cannot return the
    // dying client.
    s_instance = nullptr;
    delete client;
}

HttpClient::~HttpClient() {
    // Transfers hold a raw client pointer, so they must go before the client does.
    if (size_t n = detail::abandonAll(this)) log("http: %zu pending request(s) abandoned", n);
}

void HttpClient::setTimeoutForConnect(int seconds) { connectTimeout_ = seconds < 1 ? 1 : seconds; }

void HttpClient::send(const HttpRequest& request) {
    auto t = std::make_unique<HttpTransfer>(this, request);
    t->url = request.url;
    t->owner = this;
    // Options are read inside start(), so all must be set before it.
    t->connectTimeoutSeconds = connectTimeout_;
    t->cap = request.maxBodyBytes;
    trace::emit("http", {{"url", request.url}, {"tag", request.tag}});
    detail::start(std::move(t));
}

size_t HttpClient::pendingCount() const { return detail::pendingFor(this); }

}  // namespace engine::net
