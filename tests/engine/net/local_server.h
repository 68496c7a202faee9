#pragma once
// Test servers on 127.0.0.1: a real HTTP server on a thread, a socket that
// accepts connections and never answers, and a port nobody listens on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>

#include "engine/net/address_rule.h"
#include "engine/net/net.h"

namespace bvtest {

// Routes are added to `server` before start(); stopped and joined on destruction.
class LocalServer {
public:
    LocalServer() {
        // One request per connection: the server closes it, so stop() never
        // waits for an idle keep-alive connection to time out.
        server.set_keep_alive_max_count(1);
    }
    ~LocalServer() { stop(); }

    void start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        // The socket is listening already; connections queue until the thread accepts.
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // stop() is ignored until the accept loop runs: wait for it.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (!thread_.joinable()) return;
        server.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    httplib::Server server;

private:
    std::thread thread_;
    int port_ = -1;
};

// A listening socket that is never accepted: the connection succeeds and the
// request is never answered. On 127.0.0.1 unless another loopback address is given.
class SilentServer {
public:
    explicit SilentServer(const char* address = "127.0.0.1") : address_(address) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        if (inet_pton(AF_INET, address, &addr.sin_addr) != 1) abort();
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0) abort();
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { close(fd_); }
    int port() const { return port_; }
    // Whether anyone has connected so far (the connection is taken and closed).
    bool contacted() {
        int c = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK);
        if (c < 0) return false;
        close(c);
        return true;
    }
    std::string url(const std::string& path) const { return "http://" + address_ + ":" + std::to_string(port_) + path; }

private:
    std::string address_;
    int fd_ = -1;
    int port_ = 0;
};

// The connect rule of a game whose feed server is on 127.0.0.1, for the life of
// the object: the test servers there may be reached, no other local address.
class LocalServerRule {
public:
    LocalServerRule() : saved_(engine::net::connectRule()) {
        engine::net::setConnectRule(engine::net::ConnectRule::forServer("http://127.0.0.1"));
    }
    ~LocalServerRule() { engine::net::setConnectRule(saved_); }
    LocalServerRule(const LocalServerRule&) = delete;
    LocalServerRule& operator=(const LocalServerRule&) = delete;

private:
    engine::net::ConnectRule saved_;
};

// A port that was free a moment ago: connecting to it is refused.
inline std::string refusedUrl(const std::string& path) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) abort();
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

// Polls the way a headless frame does until done() or the iterations run out.
template <class Done>
bool pollUntil(Done done, int iterations = 200) {
    for (int i = 0; i < iterations && !done(); ++i) engine::net::poll(0.05);
    return done();
}

// Whether text carries a figure of wall time ("after 2 ms"): error texts must
// not, or two runs of one script would log differently.
inline bool carriesClockFigure(const std::string& text) {
    static const std::regex figure("[0-9]+ *(ms|milliseconds|seconds)\\b");
    return std::regex_search(text, figure);
}

// An address that holds a NUL: curl would fetch /hello, cut short there.
inline std::string addressWithNul(const std::string& url) { return url + std::string(1, '\0') + "/../secret.png"; }

// Registers the routes every network test uses.
inline void addStandardRoutes(httplib::Server& s) {
    s.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello world", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
        r.status = 404;
        r.set_content("not here", "text/plain");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& r) {
        r.status = 500;
        r.set_content("oops", "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
    // 10 MB with a declared length.
    s.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(10 * 1000 * 1000, 'x'), "application/octet-stream");
    });
    // 10 MB with no declared length: only counting while it arrives stops it.
    s.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            static const std::string chunk(64 * 1024, 'y');
            if (offset >= 10 * 1000 * 1000) {
                sink.done();
                return true;
            }
            return sink.write(chunk.data(), chunk.size());
        });
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    // /to?url=U redirects to U.
    s.Get("/to", [](const httplib::Request& q, httplib::Response& r) { r.set_redirect(q.get_param_value("url")); });
    // /to-ftp?port=N redirects to an ftp address on that local port.
    s.Get("/to-ftp", [](const httplib::Request& q, httplib::Response& r) {
        r.set_redirect("ftp://127.0.0.1:" + q.get_param_value("port") + "/etc/passwd");
    });
    // /hop/N redirects N times before landing on /hello.
    s.Get(R"(/hop/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
        int n = std::atoi(q.matches[1].str().c_str());
        r.set_redirect(n <= 1 ? "/hello" : "/hop/" + std::to_string(n - 1));
    });
}

}  // namespace bvtest
