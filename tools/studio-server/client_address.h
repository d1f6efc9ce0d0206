// Who a request came from when the server stands behind a load balancer: the connection's own
// address, unless that address is one of the proxies the operator named, in which case the
// client is the nearest address in X-Forwarded-For that is not itself such a proxy. A header from
// anyone else is ignored, so a client cannot pick the address the login brake counts it under.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "http_exchange.h"

namespace studio {

/// The proxies whose X-Forwarded-For is believed.
class TrustedProxies {
public:
    TrustedProxies() = default;
    /// Each entry an IPv4 or IPv6 address; throws std::invalid_argument for anything else.
    explicit TrustedProxies(const std::vector<std::string>& addresses);

    bool empty() const { return addresses_.empty(); }
    bool contains(std::string_view address) const;

    /// The client of `request`: its connection's address, or, from a trusted proxy, the address
    /// the proxies put in X-Forwarded-For, read from the last (nearest) entry back past further
    /// trusted proxies. A header that does not end in an address leaves the proxy's own.
    std::string clientOf(const HttpRequest& request) const;

private:
    std::set<std::string, std::less<>> addresses_;  // in inet_ntop's spelling
};

/// `text` as inet_ntop spells the address, or "" when it is no IPv4 or IPv6 address.
std::string canonicalAddress(std::string_view text);

}  // namespace studio
