#include "game/ads/config.h"

#include "engine/net/address_rule.h"

namespace game {

namespace {
std::string& server() {
    static std::string s = [] {
        engine::net::setConnectRule(engine::net::ConnectRule::forServer(BV_FEED_SERVER));
        return std::string(BV_FEED_SERVER);
    }();
    return s;
}
}  // namespace

const std::string& feedServer() { return server(); }

void setFeedServer(const std::string& url) {
    std::string u = url.empty() ? std::string(BV_FEED_SERVER) : url;
    while (!u.empty() && u.back() == '/') u.pop_back();
    server() = u;
    // Nothing the server sends may lead elsewhere on this machine or network,
    // except to the server itself when it is there.
    engine::net::setConnectRule(engine::net::ConnectRule::forServer(u));
}

const std::string& privacyUrl() {
    static const std::string url = BV_PRIVACY_URL;
    return url;
}

}  // namespace game
