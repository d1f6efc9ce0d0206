// What makes a usable studio base address: scheme, host, port and the parts it must not have.
#include "promo/studio_address.h"

#include <algorithm>
#include <cctype>

#include "promo/text_excerpt.h"

namespace promo {

namespace {

// Decides whether a text can serve as the studio's base address and gives the reason when it
// cannot. studioAddressProblem looks at the whole text first, then cuts out the part between "://"
// and the next slash and hands it to authorityProblem, which splits host from port. An empty
// string means no problem at both levels; the inner function returns only the end of a sentence,
// and the outer one puts the quoted address before it.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty when `authority` is host[:port] with a usable host and port.
std::string authorityProblem(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) return "must not carry a user name or password";
    std::string_view host = authority;
    std::string_view afterHost;
    if (host.starts_with('[')) {  // an IPv6 address in brackets
        const auto close = host.find(']');
        if (close == std::string_view::npos) return "has an IPv6 host without its closing bracket";
        afterHost = host.substr(close + 1);
        // For "[::1]:8080" the bracket closes at index 4, so the host becomes "::1" and ":8080" is
        // left for the port check.
        host = host.substr(1, close - 1);
    } else {
        const auto colon = host.find(':');
        if (colon != std::string_view::npos) {
            afterHost = host.substr(colon);
            host = host.substr(0, colon);
        }
        const bool hostCharsOk = std::all_of(host.begin(), host.end(), [](char c) {
            // Bytes from 0x80 up pass, so a host name written in UTF-8 is accepted. The cast
            // matters because isalnum is undefined for negative char values.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
                   static_cast<unsigned char>(c) >= 0x80;
        });
        if (!hostCharsOk) return "has a host with characters no host name has";
    }
    if (host.empty()) return "has no host";
    if (afterHost.empty()) return {};
    if (!afterHost.starts_with(':')) return "has text after its host";
    const std::string_view port = afterHost.substr(1);
    // The order protects std::stoi: only digits, and at most five of them, reach it, so it can
    // neither throw nor overflow. "70000" gets that far and fails the upper limit; a bare colon
    // fails as empty.
    if (!isDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
        std::stoi(std::string(port)) > 65535) {
        return "has a port that is not a number from 1 to 65535";
    }
    return {};
}

}  // namespace

std::string studioAddressProblem(std::string_view address) {
    const std::string quoted = "the studio address \"" + excerpt(address, 80) + "\" ";
    if (address.empty()) return "the studio address is empty";
    const bool clean = std::none_of(address.begin(), address.end(), [](char c) {
        // Without the cast, bytes above 0x7F would be negative where char is signed and would
        // count as control characters.
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    });
    if (!clean) return quoted + "holds spaces or control characters";
    const auto schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos) return quoted + "must start with http:// or https://";
    const std::string_view scheme = address.substr(0, schemeEnd);
    if (!equalsIgnoringCase(scheme, "http") && !equalsIgnoringCase(scheme, "https")) {
        return quoted + "must start with http:// or https://";
    }
    if (address.find('?') != std::string_view::npos) return quoted + "must not have a query (\"?\")";
    if (address.find('#') != std::string_view::npos) return quoted + "must not have a fragment (\"#\")";
    const std::string_view rest = address.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (const std::string problem = authorityProblem(authority); !problem.empty()) return quoted + problem;
    return {};
}

}  // namespace promo
