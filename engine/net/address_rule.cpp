#include "engine/net/address_rule.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine::net {
namespace {

// An IPv4 network: a.b.c.d/bits.
struct Net4 {
    uint32_t base;
    int bits;
};

constexpr uint32_t v4(unsigned a, unsigned b, unsigned c, unsigned d) { return (a << 24) | (b << 16) | (c << 8) | d; }

// Everything that is not a public unicast address.
constexpr Net4 kNonPublic4[] = {
    {v4(0, 0, 0, 0), 8},        // this network, unspecified
    {v4(10, 0, 0, 0), 8},       // private
    {v4(100, 64, 0, 0), 10},    // shared (carrier-grade NAT)
    {v4(127, 0, 0, 0), 8},      // loopback
    {v4(169, 254, 0, 0), 16},   // link-local
    {v4(172, 16, 0, 0), 12},    // private
    {v4(192, 0, 0, 0), 24},     // protocol assignments
    {v4(192, 0, 2, 0), 24},     // documentation
    {v4(192, 168, 0, 0), 16},   // private
    {v4(198, 18, 0, 0), 15},    // benchmarking
    {v4(198, 51, 100, 0), 24},  // documentation
    {v4(203, 0, 113, 0), 24},   // documentation
    {v4(224, 0, 0, 0), 4},      // multicast
    {v4(240, 0, 0, 0), 4},      // reserved, broadcast
};

bool isPublic4(uint32_t a) {
    return std::none_of(std::begin(kNonPublic4), std::end(kNonPublic4), [a](const Net4& n) {
        const uint32_t mask = n.bits == 0 ? 0 : ~uint32_t{0} << (32 - n.bits);
        return (a & mask) == n.base;
    });
}

uint32_t v4At(const std::array<uint8_t, 16>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Whether the first `bits` bits of b are those of prefix.
bool startsWith(const std::array<uint8_t, 16>& b, std::initializer_list<uint8_t> prefix, int bits) {
    int i = 0;
    for (uint8_t p : prefix) {
        const int take = std::min(8, bits - 8 * i);
        if (take <= 0) break;
        const auto mask = static_cast<uint8_t>(0xFF << (8 - take));
        if ((b[static_cast<size_t>(i)] & mask) != (p & mask)) return false;
        ++i;
    }
    return true;
}

IpAddress mapped4(uint32_t a) {
    IpAddress ip;
    ip.bytes[10] = ip.bytes[11] = 0xFF;
    ip.bytes[12] = static_cast<uint8_t>(a >> 24);
    ip.bytes[13] = static_cast<uint8_t>(a >> 16);
    ip.bytes[14] = static_cast<uint8_t>(a >> 8);
    ip.bytes[15] = static_cast<uint8_t>(a);
    return ip;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

ConnectRule& currentRule() { return currentConnectRule(); }

}  // namespace

std::optional<IpAddress> IpAddress::fromSocketAddress(const sockaddr* address) {
    if (!address) return std::nullopt;
    if (address->sa_family == AF_INET) {
        sockaddr_in in{};
        memcpy(&in, address, sizeof in);
        return mapped4(ntohl(in.sin_addr.s_addr));
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 in{};
        memcpy(&in, address, sizeof in);
        IpAddress ip;
        memcpy(ip.bytes.data(), &in.sin6_addr, 16);
        return ip;
    }
    return std::nullopt;
}

std::optional<IpAddress> IpAddress::fromLiteral(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || host.size() > 64) return std::nullopt;
    const std::string text(host);
    in_addr a4{};
    // inet_aton reads every form getaddrinfo takes for a number ("127.1", hex, octal).
    if (text.find(':') == std::string::npos) {
        if (inet_aton(text.c_str(), &a4) == 0) return std::nullopt;
        return mapped4(ntohl(a4.s_addr));
    }
    in6_addr a6{};
    // A zone ("fe80::1%eth0") names an interface of this machine: not public anyway.
    const std::string address = text.substr(0, text.find('%'));
    if (inet_pton(AF_INET6, address.c_str(), &a6) != 1) return std::nullopt;
    IpAddress ip;
    memcpy(ip.bytes.data(), &a6, 16);
    return ip;
}

std::string IpAddress::text() const {
    char buf[INET6_ADDRSTRLEN] = {};
    if (startsWith(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96)) {
        in_addr a4{};
        memcpy(&a4, bytes.data() + 12, 4);
        inet_ntop(AF_INET, &a4, buf, sizeof buf);
    } else {
        in6_addr a6{};
        memcpy(&a6, bytes.data(), 16);
        inet_ntop(AF_INET6, &a6, buf, sizeof buf);
    }
    return buf;
}

bool isPublicAddress(const IpAddress& address) {
    const auto& b = address.bytes;
    // IPv6 forms that carry an IPv4 address are judged by it.
    if (startsWith(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96)) return isPublic4(v4At(b, 12));        // mapped
    if (startsWith(b, {0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0}, 96)) return isPublic4(v4At(b, 12));  // NAT64
    if (startsWith(b, {0x20, 0x02}, 16)) return isPublic4(v4At(b, 2));                                       // 6to4
    return !(startsWith(b, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 96) ||  // unspecified, loopback, IPv4-compatible
             startsWith(b, {0x01, 0x00, 0, 0, 0, 0, 0, 0}, 64) ||        // discard
             startsWith(b, {0x20, 0x01, 0x00, 0x00}, 32) ||              // Teredo
             startsWith(b, {0x20, 0x01, 0x0D, 0xB8}, 32) ||              // documentation
             startsWith(b, {0xFC}, 7) ||                                 // unique local (private)
             startsWith(b, {0xFE, 0x80}, 10) ||                          // link-local
             startsWith(b, {0xFE, 0xC0}, 10) ||                          // site-local
             startsWith(b, {0xFF}, 8));                                  // multicast
}

std::optional<std::string> hostOf(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = rest.substr(1, close - 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);  // "localhost." is localhost
    if (host.empty()) return std::nullopt;
    return lower(host);
}

ConnectRule ConnectRule::forServer(std::string_view serverUrl) {
    ConnectRule rule;
    const std::optional<std::string> host = hostOf(serverUrl);
    if (!host) return rule;
    std::vector<IpAddress> own;
    if (*host == "localhost" || (host->size() > 10 && host->ends_with(".localhost"))) {
        own = {mapped4(v4(127, 0, 0, 1)), *IpAddress::fromLiteral("::1")};
    } else if (std::optional<IpAddress> ip = IpAddress::fromLiteral(*host)) {
        own = {*ip};
    }
    for (const IpAddress& ip : own)
        if (!isPublicAddress(ip)) rule.exceptions_.push_back(ip);
    return rule;
}

bool ConnectRule::allows(const IpAddress& address) const {
    return isPublicAddress(address) || std::find(exceptions_.begin(), exceptions_.end(), address) != exceptions_.end();
}

bool ConnectRule::allows(const sockaddr* address) const {
    const std::optional<IpAddress> ip = IpAddress::fromSocketAddress(address);
    return ip && allows(*ip);
}

std::string ConnectRule::refusalFor(std::string_view url) const {
    const std::string scheme = lower(url.substr(0, url.find("://")));
    if (url.find("://") == std::string_view::npos || (scheme != "http" && scheme != "https"))
        return "only http and https addresses are fetched";
    const std::optional<std::string> host = hostOf(url);
    if (!host) return "the address has no host";
    if (*host == "localhost" || host->ends_with(".localhost")) {
        if (!allows(mapped4(v4(127, 0, 0, 1)))) return "localhost is not a public address";
    } else if (std::optional<IpAddress> ip = IpAddress::fromLiteral(*host); ip && !allows(*ip)) {
        return ip->text() + " is not a public address";
    }
    return "";
}

void setConnectRule(const ConnectRule& rule) { currentRule() = rule; }

const ConnectRule& connectRule() { return currentRule(); }

}  // namespace engine::net
