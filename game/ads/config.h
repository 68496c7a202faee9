#pragma once
// Build settings the hosts may override: the promotion server and the privacy page.
#include <string>

namespace game {

// The promotion feed server's address, without a trailing slash (the build's
// BV_FEED_SERVER unless a host set another). Setting it also sets the network's
// connect rule (engine/net/address_rule.h) for that server.
const std::string& feedServer();
void setFeedServer(const std::string& url);
// The maker's privacy page.
const std::string& privacyUrl();

}  // namespace game
