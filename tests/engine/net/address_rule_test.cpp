// Where transfers may connect: the address classes, the configured server's
// exception, and the rule at work on real connections, redirects and picture
// downloads to servers on 127.0.0.1 and on another loopback address, 127.0.0.2.
#include "engine/net/address_rule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/downloader.h"
#include "engine/net/http_client.h"
#include "local_server.h"
#include "self_signed.h"
#include "support/temp_dir.h"

namespace {

using engine::net::ConnectRule;
using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpResponse;
using engine::net::IpAddress;

TEST(AddressRule, OnlyPublicAddressesArePublic) {
    struct Case {
        const char* literal;
        bool isPublic;
    };
    const Case cases[] = {
        {"93.184.216.34", true},
        {"8.8.8.8", true},
        {"127.0.0.1", false},
        {"127.255.0.9", false},
        {"127.1", false},       // inet_aton's short form
        {"2130706433", false},  // 127.0.0.1 as one number
        {"0x7f.0.0.1", false},  // hex
        {"0177.0.0.1", false},  // octal
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"172.32.0.1", true},
        {"192.168.1.1", false},
        {"169.254.169.254", false},  // cloud metadata
        {"100.64.0.1", false},
        {"100.128.0.1", true},
        {"0.0.0.0", false},
        {"224.0.0.1", false},
        {"255.255.255.255", false},
        {"192.0.2.1", false},
        {"2606:2800:220:1:248:1893:25c8:1946", true},
        {"::1", false},
        {"::", false},
        {"[::1]", false},
        {"::ffff:127.0.0.1", false},
        {"::ffff:8.8.8.8", true},
        {"64:ff9b::10.0.0.1", false},
        {"64:ff9b::8.8.8.8", true},
        {"2002:c0a8:0101::1", false},  // 6to4 of 192.168.1.1
        {"2002:0808:0808::1", true},
        {"fc00::1", false},
        {"fd12:3456::1", false},
        {"fe80::1", false},
        {"fe80::1%eth0", false},
        {"fec0::1", false},
        {"ff02::1", false},
        {"2001:db8::1", false},
    };
    for (const Case& c : cases) {
        std::optional<IpAddress> ip = IpAddress::fromLiteral(c.literal);
        ASSERT_TRUE(ip) << c.literal;
        EXPECT_EQ(engine::net::isPublicAddress(*ip), c.isPublic) << c.literal << " read as " << ip->text();
    }
    for (const char* name : {"localhost", "example.com", "1.2.3.4.example.com", "", "[::1", "::zz"})
        EXPECT_FALSE(IpAddress::fromLiteral(name)) << name;
}

TEST(AddressRule, HostsOfAddresses) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"http://Example.COM/a.png", "example.com"},
        {"https://user:pw@host.net:8443/x?y#z", "host.net"},
        {"http://[::1]:8765/feed", "::1"},
        {"http://localhost./", "localhost"},
        {"http://10.0.0.1", "10.0.0.1"},
        {"http://a@b@127.0.0.1:9/", "127.0.0.1"},
        {"http:///path", std::nullopt},
        {"no scheme", std::nullopt},
        {"http://[::1/x", std::nullopt},
    };
    for (const auto& [url, host] : cases) EXPECT_EQ(engine::net::hostOf(url), host) << url;
}

// The configured server's own non-public address is the one exception; a name
// is never trusted on its own (it could be made to point anywhere).
TEST(AddressRule, TheConfiguredServerIsTheOneException) {
    const IpAddress loopback = *IpAddress::fromLiteral("127.0.0.1");
    const IpAddress other = *IpAddress::fromLiteral("127.0.0.2");
    const IpAddress v6 = *IpAddress::fromLiteral("::1");
    const IpAddress lan = *IpAddress::fromLiteral("192.168.1.5");
    const IpAddress publicIp = *IpAddress::fromLiteral("93.184.216.34");
    struct Case {
        const char* server;
        std::vector<IpAddress> allowed, refused;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8765", {loopback, publicIp}, {other, v6, lan}},
        {"http://localhost:8765", {loopback, v6, publicIp}, {other, lan}},
        {"http://192.168.1.5/", {lan, publicIp}, {loopback, v6}},
        {"http://[::1]:80", {v6, publicIp}, {loopback, lan}},
        {"https://feeds.example.com", {publicIp}, {loopback, other, v6, lan}},
        {"http://93.184.216.34", {publicIp}, {loopback, lan}},
        {"", {publicIp}, {loopback}},
    };
    for (const Case& c : cases) {
        const ConnectRule rule = ConnectRule::forServer(c.server);
        for (const IpAddress& ip : c.allowed) EXPECT_TRUE(rule.allows(ip)) << c.server << " " << ip.text();
        for (const IpAddress& ip : c.refused) EXPECT_FALSE(rule.allows(ip)) << c.server << " " << ip.text();
    }
}

TEST(AddressRule, RefusalsJudgedOnTheAddressAlone) {
    const ConnectRule rule = ConnectRule::forServer("http://127.0.0.1:8765");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"http://127.0.0.1:22/", ""},  // the server's own host, any port
        {"https://cdn.example.com/a.png", ""},
        {"HTTP://93.184.216.34/a.png", ""},
        {"http://127.0.0.2/", "127.0.0.2 is not a public address"},
        {"http://2130706434/", "127.0.0.2 is not a public address"},
        {"http://[::1]/", "::1 is not a public address"},
        {"http://169.254.169.254/latest/meta-data", "169.254.169.254 is not a public address"},
        {"http://localhost:631/", ""},  // a name: the connection is checked when made
        {"ftp://cdn.example.com/a.png", "only http and https addresses are fetched"},
        {"file:///etc/passwd", "only http and https addresses are fetched"},
        {"javascript:alert(1)", "only http and https addresses are fetched"},
        {"http:///a.png", "the address has no host"},
    };
    for (const auto& [url, refusal] : cases) EXPECT_EQ(rule.refusalFor(url), refusal) << url;
    EXPECT_EQ(ConnectRule().refusalFor("http://localhost/"), "localhost is not a public address");
}

// ---------------------------------------------------------------- at work

class ConnectRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        bvtest::addStandardRoutes(server_.server);
        server_.start();
        other_.server.Get("/hello",
                          [](const httplib::Request&, httplib::Response& r) { r.set_content("other", "text/plain"); });
        other_.start();
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        other_.stop();
        server_.stop();
    }

    HttpResponse fetch(const std::string& url) {
        std::optional<HttpResponse> got;
        HttpRequest req;
        req.url = url;
        req.callback = [&got](HttpClient*, HttpResponse* r) { got = *r; };
        HttpClient::getInstance()->send(req);
        EXPECT_TRUE(bvtest::pollUntil([&] { return got.has_value(); }));
        return got.value_or(HttpResponse{});
    }
    std::string redirectTo(const std::string& target) { return server_.url("/to?url=" + target); }

    bvtest::LocalServerRule rule_;  // the feed server is on 127.0.0.1
    bvtest::LocalServer server_;
    bvtest::LocalServer other_;  // the same host, another port
};

// Where a redirect may lead: the same host (any port, by any name that leads
// there) or a public one; another local address is refused before any
// connection is made to it, however it is written.
TEST_F(ConnectRuleTest, RedirectsLeadOnlyToTheSameHostOrAPublicOne) {
    bvtest::SilentServer elsewhere("127.0.0.2");  // another host on this machine: never contacted
    const std::string port = std::to_string(elsewhere.port());
    struct Case {
        const char* name;
        std::string target;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"the same host, another port", other_.url("/hello"), true},
        {"the same host by name", "http://localhost:" + std::to_string(other_.port()) + "/hello", true},
        {"another loopback address", elsewhere.url("/x"), false},
        {"that address as one number", "http://2130706434:" + port + "/x", false},
        {"that address in hex", "http://0x7f000002:" + port + "/x", false},
        {"IPv6 loopback", "http://[::1]:" + port + "/x", false},
        {"a private network", "http://10.255.255.1:" + port + "/x", false},
        {"cloud metadata", "http://169.254.169.254/latest/meta-data", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse r = fetch(redirectTo(c.target));
        EXPECT_EQ(r.succeeded, c.followed) << r.errorText;
        if (c.followed) {
            EXPECT_EQ(r.bodyText(), "other");
        } else {
            EXPECT_EQ(r.responseCode, 302) << "the last answer was the redirect";
            EXPECT_TRUE(r.body.empty());
            EXPECT_NE(r.errorText.find("not a public address"), std::string::npos) << r.errorText;
        }
    }
    EXPECT_FALSE(elsewhere.contacted());
}

// The rule holds for the first connection too: without the exception the
// local server itself is refused, and a picture on another local address is
// never fetched.
TEST_F(ConnectRuleTest, ThePicturesAFeedNamesFollowTheSameRule) {
    bvtest::SilentServer elsewhere("127.0.0.2");
    bvtest::TempDir dir;
    auto downloader = engine::net::Downloader::create();
    std::vector<engine::net::DownloadError> errors;
    downloader->onTaskError = [&](const engine::net::DownloadError& e) { errors.push_back(e); };
    const std::string dest = dir.path() + "/adImage.png";
    downloader->createDownloadFileTasks({{elsewhere.url("/ad.png"), dest, "ad"}}, "promotionLoader");
    ASSERT_TRUE(bvtest::pollUntil([&] { return !errors.empty(); }));
    EXPECT_NE(errors[0].message.find("refused to connect to 127.0.0.2: not a public address"), std::string::npos)
        << errors[0].message;
    EXPECT_FALSE(elsewhere.contacted());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no picture and no temporary file";

    engine::net::setConnectRule(ConnectRule());  // a feed server on the internet
    const HttpResponse r = fetch(server_.url("/hello"));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.errorText, "refused to connect to 127.0.0.1: not a public address");
}

// https is always verified: a certificate nobody vouches for ends the request
// before anything is asked.
TEST_F(ConnectRuleTest, AnUnverifiedCertificateIsRefused) {
    bvtest::TempDir dir;
    ASSERT_TRUE(bvtest::writeSelfSignedCertificate(dir.path() + "/key.pem", dir.path() + "/cert.pem"));
    httplib::SSLServer tls((dir.path() + "/cert.pem").c_str(), (dir.path() + "/key.pem").c_str());
    ASSERT_TRUE(tls.is_valid());
    int asked = 0;
    tls.Get("/feed.txt", [&asked](const httplib::Request&, httplib::Response& r) {
        ++asked;
        r.set_content("a|b", "text/plain");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/feed.txt";
    const HttpResponse direct = fetch(url);
    const HttpResponse redirected = fetch(redirectTo(url));
    tls.stop();
    serving.join();
    for (const HttpResponse& r : {direct, redirected}) {
        EXPECT_FALSE(r.succeeded);
        EXPECT_TRUE(r.body.empty());
        EXPECT_NE(r.errorText.find("certificate"), std::string::npos) << r.errorText;
    }
    EXPECT_EQ(asked, 0);
}

}  // namespace
