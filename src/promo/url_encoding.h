// Percent-encoding of one path segment: every byte outside the unreserved characters of a URL
// (letters, digits, "-", ".", "_", "~") becomes "%XX".
#pragma once

#include <string>
#include <string_view>

namespace promo {

/// `text` as one path segment: "/", "?", "#", "%" and every other reserved or non-ASCII byte
/// are encoded, so the segment cannot add folders, a query or a fragment.
inline std::string percentEncodeSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace promo
