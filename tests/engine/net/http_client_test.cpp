// HttpClient against a real HTTP server on 127.0.0.1.
#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "local_server.h"

namespace {

using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpResponse;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        saved_ = engine::net::limits();
        engine::trace::addRecorder(&recorder_);
        bvtest::addStandardRoutes(server_.server);
        server_.start();
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        engine::trace::removeRecorder(&recorder_);
        engine::net::setLimits(saved_);
        server_.stop();
    }

    // Sends one GET and polls until its callback ran.
    std::optional<HttpResponse> fetch(const std::string& url, size_t maxBody = engine::net::kDefaultMaxBodyBytes) {
        std::optional<HttpResponse> got;
        HttpRequest req;
        req.url = url;
        req.tag = "Get Response";
        req.maxBodyBytes = maxBody;
        req.callback = [&got](HttpClient*, HttpResponse* r) { got = *r; };
        HttpClient::getInstance()->send(req);
        bvtest::pollUntil([&] { return got.has_value(); });
        return got;
    }

    std::vector<engine::trace::Event> events(const std::string& ev) const {
        std::vector<engine::trace::Event> out;
        for (const auto& e : recorder_.events)
            if (e.ev == ev) out.push_back(e);
        return out;
    }

    bvtest::LocalServerRule rule_;
    bvtest::LocalServer server_;
    engine::trace::MemoryRecorder recorder_;
    engine::net::Limits saved_;
};

TEST_F(HttpClientTest, OkResponseCarriesBodyTagAndTrace) {
    HttpClient* seen = nullptr;
    std::optional<HttpResponse> got;
    HttpRequest req{server_.url("/hello"), "Get Response", [&](HttpClient* c, HttpResponse* r) { seen = c, got = *r; }};
    HttpClient::getInstance()->setTimeoutForConnect(4);
    HttpClient::getInstance()->send(req);
    EXPECT_TRUE(engine::net::busy());
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 1u);
    ASSERT_TRUE(bvtest::pollUntil([&] { return got.has_value(); }));

    EXPECT_EQ(seen, HttpClient::getInstance());
    EXPECT_TRUE(got->succeeded);
    EXPECT_EQ(got->responseCode, 200);
    EXPECT_EQ(got->bodyText(), "hello world");
    EXPECT_EQ(got->tag, "Get Response");
    EXPECT_EQ(got->url, server_.url("/hello"));
    EXPECT_EQ(got->errorText, "");
    EXPECT_FALSE(engine::net::busy());

    auto http = events("http");
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[0].str("url"), server_.url("/hello"));
    EXPECT_EQ(http[0].str("tag"), "Get Response");
    EXPECT_EQ(http[1].str("url"), server_.url("/hello"));
    EXPECT_EQ(http[1].str("status"), "200");
    EXPECT_EQ(http[1].str("ok"), "true");
    EXPECT_EQ(http[1].str("bytes"), "11");
}

// Every way a request can fail: the callback still runs once, with a clear
// outcome, and no partial or foreign body ever reaches the game.
TEST_F(HttpClientTest, FailuresAreReportedAndNeverLeakABody) {
    struct Case {
        const char* name;
        std::string url;
        long code;         // expected status (-1: any)
        std::string body;  // expected body
    };
    // Stands where an ftp server would be: nothing may ever connect to it.
    bvtest::SilentServer ftp;
    const std::string ftpPort = std::to_string(ftp.port());
    const std::vector<Case> cases = {
        {"not found", server_.url("/missing"), 404, "not here"},
        {"server error", server_.url("/broken"), 500, "oops"},
        {"connection refused", bvtest::refusedUrl("/hello"), 0, ""},
        {"file scheme", "file:///etc/passwd", 0, ""},
        {"ftp scheme", "ftp://127.0.0.1:" + ftpPort + "/etc/passwd", 0, ""},
        {"redirect to file", server_.url("/to-file"), -1, ""},
        {"redirect to ftp", server_.url("/to-ftp?port=" + ftpPort), -1, ""},
        {"four redirects", server_.url("/hop/4"), -1, ""},
        {"10 MB declared", server_.url("/huge"), -1, ""},
        {"10 MB chunked", server_.url("/huge-chunked"), -1, ""},
        {"NUL in the address", bvtest::addressWithNul(server_.url("/hello")), 0, ""},
        {"line break in the address", server_.url("/hello\r\nX-Injected: 1"), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder_.events.clear();
        auto got = fetch(c.url);
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(got->succeeded);
        if (c.code >= 0) {
            EXPECT_EQ(got->responseCode, c.code);
        }
        EXPECT_EQ(got->bodyText(), c.body);
        EXPECT_NE(got->errorText, "");
        EXPECT_FALSE(bvtest::carriesClockFigure(got->errorText)) << got->errorText;
        auto http = events("http");
        ASSERT_EQ(http.size(), 2u);
        EXPECT_EQ(http[1].str("ok"), "false");
        EXPECT_FALSE(ftp.contacted());
    }
}

TEST_F(HttpClientTest, ThreeRedirectsAreFollowed) {
    auto got = fetch(server_.url("/hop/3"));
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->succeeded);
    EXPECT_EQ(got->bodyText(), "hello world");
}

TEST_F(HttpClientTest, BodyCapIsInclusive) {
    auto exact = fetch(server_.url("/hello"), 11);
    ASSERT_TRUE(exact.has_value());
    EXPECT_TRUE(exact->succeeded);
    auto over = fetch(server_.url("/hello"), 10);
    ASSERT_TRUE(over.has_value());
    EXPECT_FALSE(over->succeeded);
    EXPECT_TRUE(over->body.empty());
    EXPECT_NE(over->errorText.find("larger than 10"), std::string::npos) << over->errorText;
}

TEST_F(HttpClientTest, SilentServerHitsTheTotalTimeLimit) {
    engine::net::Limits fast = saved_;
    fast.totalSeconds = 0.3;
    engine::net::setLimits(fast);
    bvtest::SilentServer silent;
    auto got = fetch(silent.url("/feed.txt"));
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->succeeded);
    EXPECT_EQ(got->responseCode, 0);
    EXPECT_TRUE(got->body.empty());
    EXPECT_FALSE(bvtest::carriesClockFigure(got->errorText)) << got->errorText;
}

// The headless rule: a prompt server is answered within the poll of one frame.
TEST_F(HttpClientTest, WaitingPollDeliversPromptAnswersInOneCall) {
    int answered = 0;
    for (const char* path : {"/hello", "/missing", "/hop/2"})
        HttpClient::getInstance()->send({server_.url(path), "t", [&](HttpClient*, HttpResponse*) { ++answered; }});
    engine::net::poll(5.0);
    EXPECT_EQ(answered, 3);
    EXPECT_FALSE(engine::net::busy());
}

TEST_F(HttpClientTest, DestroyInstanceAbandonsPendingRequests) {
    bvtest::SilentServer silent;
    int calls = 0;
    HttpClient* client = HttpClient::getInstance();
    client->send({silent.url("/never"), "a", [&](HttpClient*, HttpResponse*) { ++calls; }});
    client->send({server_.url("/hello"), "b", [&](HttpClient*, HttpResponse*) { ++calls; }});
    HttpClient::destroyInstance();
    EXPECT_FALSE(engine::net::busy());
    for (int i = 0; i < 5; ++i) engine::net::poll(0.05);
    EXPECT_EQ(calls, 0);

    // A fresh client works afterwards.
    auto got = fetch(server_.url("/hello"));
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->succeeded);
}

// Callbacks run inside poll: they may send follow-ups, poll again (ignored)
// and destroy the client, and an abandoned answer is never delivered.
TEST_F(HttpClientTest, CallbacksMaySendAndDestroy) {
    std::vector<std::string> order;
    bool chained = false;
    HttpClient::getInstance()->send({server_.url("/hello"), "first", [&](HttpClient* c, HttpResponse* r) {
                                         order.push_back(r->tag);
                                         engine::net::poll(0.05);  // re-entry does nothing
                                         c->send({server_.url("/hello"), "second", [&](HttpClient*, HttpResponse* r2) {
                                                      order.push_back(r2->tag);
                                                      chained = true;
                                                  }});
                                     }});
    ASSERT_TRUE(bvtest::pollUntil([&] { return chained; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // Were "b" not abandoned, the short limit would fail it within the polls below.
    engine::net::Limits fast = saved_;
    fast.totalSeconds = 0.3;
    engine::net::setLimits(fast);
    bvtest::SilentServer silent;
    int late = 0;
    bool destroyed = false;
    HttpClient* client = HttpClient::getInstance();
    client->send({server_.url("/hello"), "a", [&](HttpClient*, HttpResponse*) {
                      HttpClient::destroyInstance();
                      destroyed = true;
                  }});
    client->send({silent.url("/never"), "b", [&](HttpClient*, HttpResponse*) { ++late; }});
    ASSERT_TRUE(bvtest::pollUntil([&] { return destroyed; }));
    for (int i = 0; i < 10; ++i) engine::net::poll(0.05);
    EXPECT_EQ(late, 0);
    EXPECT_FALSE(engine::net::busy());
}

}  // namespace
