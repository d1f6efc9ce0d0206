// Short excerpts of outside text (replies, rejected values) for log lines and error texts, so
// that neither ever carries a long reply whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace promo {

/// At most the first `limit` bytes of `text`, cut before a UTF-8 continuation byte so that no
/// character is split.
inline std::string_view leadingBytes(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

/// The whole of `text` when it has at most `limit` bytes; otherwise its leadingBytes() followed
/// by "... (N bytes)" with the whole length.
inline std::string excerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    return std::string(leadingBytes(text, limit)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace promo
