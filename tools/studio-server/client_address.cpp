// TrustedProxies: addresses compared in one spelling, and X-Forwarded-For read from its end,
// where each proxy appends the address it was reached from.
#include "client_address.h"

#include <arpa/inet.h>

#include <stdexcept>

namespace studio {

// Blanks at both ends go first, since list entries usually carry a space after the comma.
// inet_pton then turns the text into bytes and inet_ntop writes them back, so an IPv6 address
// given with or without leading zeros comes out the same.
std::string canonicalAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // INET6_ADDRSTRLEN counts the closing null, so a text that long cannot be an address and is
    // dropped before it is copied.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return {};
    const std::string copy(text);
    char spelled[INET6_ADDRSTRLEN] = {};
    unsigned char binary[sizeof(in6_addr)] = {};
    if (::inet_pton(AF_INET, copy.c_str(), binary) == 1) {
        return ::inet_ntop(AF_INET, binary, spelled, sizeof spelled) ? spelled : "";
    }
    if (::inet_pton(AF_INET6, copy.c_str(), binary) == 1) {
        return ::inet_ntop(AF_INET6, binary, spelled, sizeof spelled) ? spelled : "";
    }
    return {};
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& addresses) {
    for (const auto& address : addresses) {
        std::string spelled = canonicalAddress(address);
        if (spelled.empty()) throw std::invalid_argument("a trusted proxy must be an IP address: " + address);
        addresses_.insert(std::move(spelled));
    }
}

bool TrustedProxies::contains(std::string_view address) const {
    const std::string spelled = canonicalAddress(address);
    return !spelled.empty() && addresses_.contains(spelled);
}

std::string TrustedProxies::clientOf(const HttpRequest& request) const {
    if (!contains(request.remoteAddress)) return request.remoteAddress;
    // Several X-Forwarded-For headers are one list in the order they came.
    std::vector<std::string_view> entries;
    for (const auto& [name, value] : request.headers) {
        // The name test is exact and needs header names in lower case. The views collected below
        // point into the request's own header values.
        if (name != "x-forwarded-for") continue;
        std::string_view rest = value;
        for (;;) {
            const auto comma = rest.find(',');
            entries.push_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    std::string client = request.remoteAddress;
    // With proxies A and B trusted, a connection from A and the header "x, c, B", B is passed
    // over, c is taken and x is never read. If every entry is a trusted proxy, the first in the
    // list is the answer.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const std::string address = canonicalAddress(*entry);
        if (address.empty()) break;  // what a proxy would not write: trust nothing before it
        client = address;
        if (!addresses_.contains(address)) break;
    }
    return client;
}

}  // namespace studio
