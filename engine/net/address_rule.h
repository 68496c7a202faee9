#pragma once
// Where a transfer may connect. A feed names the addresses of its pictures and
// a server may redirect anywhere, so neither may make the game call other
// services on the player's machine or network: every connection, the first
// and each one after a redirect, goes to a public address, checked on the
// address actually connected to (never on a host name, which any DNS answer
// can point anywhere). The one exception is the configured feed server itself
// when it is on a loopback or private address (tests, a developer's server):
// connections to that very address (any port) are allowed.
//
// Plain functions and a value type, with no libcurl: the browser build's
// fetch client applies the same rule through refusalFor().
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

// An IPv4 or IPv6 address; IPv4 is kept as IPv6's ::ffff:a.b.c.d.
struct IpAddress {
    std::array<uint8_t, 16> bytes{};
    bool operator==(const IpAddress&) const = default;

    // From a socket address (AF_INET or AF_INET6), port ignored.
    static std::optional<IpAddress> fromSocketAddress(const sockaddr* address);
    // From a host written as a number, as a URL or getaddrinfo takes it: IPv4 in
    // any form inet_aton reads ("127.0.0.1", "127.1", "0x7f000001"), IPv6
    // with or without its brackets. nullopt for a name.
    static std::optional<IpAddress> fromLiteral(std::string_view host);
    // "203.0.113.7" or "2001:db8::1".
    std::string text() const;
};

// Whether the address is a public internet address: not loopback, private
// (10/8, 172.16/12, 192.168/16, fc00::/7), shared (100.64/10), link-local,
// unspecified, multicast, broadcast, reserved or documentation ranges, nor an
// IPv6 form that carries such an IPv4 address (mapped, NAT64, 6to4).
bool isPublicAddress(const IpAddress& address);

// The host of an http(s) URL, lower case, without brackets, user or port;
// nullopt when the URL has no host. The scheme is not checked.
std::optional<std::string> hostOf(std::string_view url);

class ConnectRule {
public:
    // Public addresses only.
    ConnectRule() = default;
    // Public addresses, and the configured server's own when its host is a
    // loopback or private one given by number, or "localhost" (127.0.0.1 and
    // ::1). A host name is looked up nowhere: it must lead to a public address.
    static ConnectRule forServer(std::string_view serverUrl);

    // Whether a connection to the address may be made.
    bool allows(const IpAddress& address) const;
    bool allows(const sockaddr* address) const;
    // Why the URL may not be fetched, judged on the URL alone ("" when it may):
    // a scheme other than http or https, no host, or a host given by number
    // that allows() refuses. A name passes here; where the address connected to
    // can be seen, allows() is checked on it as well.
    std::string refusalFor(std::string_view url) const;
    // The non-public addresses allowed (the configured server's).
    const std::vector<IpAddress>& exceptions() const { return exceptions_; }

private:
    std::vector<IpAddress> exceptions_;
};

// The rule transfers started from now on follow (default: public addresses only).
void setConnectRule(const ConnectRule& rule);
const ConnectRule& connectRule();
// The current engine context's rule (engine/context.h), which the two above set and read.
ConnectRule& currentConnectRule();

}  // namespace engine::net
