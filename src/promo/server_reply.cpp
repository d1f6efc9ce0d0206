// Parse errors of a server reply told against the reply itself, not against the text the reader
// built around it (prefix, closing brace, brackets removed).
#include "promo/server_reply.h"

#include "promo/text_excerpt.h"

namespace promo::detail {

namespace {

// How much of the reply an error text quotes from the place of the error.
constexpr std::size_t kQuotedBytes = 24;

}  // namespace

std::string replyParseError(const RecordParseError& error, std::string_view jsonPrefix, std::string_view reply,
                            bool bracketsRemoved) {
    if (!error.offset()) return error.what();
    // The read text was prefix + reply + "}", less its square brackets when they were removed.
    const std::size_t total = jsonPrefix.size() + reply.size() + 1;
    auto charAt = [&](std::size_t i) {
        if (i < jsonPrefix.size()) return jsonPrefix[i];
        if (i < jsonPrefix.size() + reply.size()) return reply[i - jsonPrefix.size()];
        return '}';
    };
    std::size_t place = *error.offset();
    if (bracketsRemoved) {
        std::size_t kept = 0;
        std::size_t i = 0;
        for (; i < total; ++i) {
            const char c = charAt(i);
            if (c == '[' || c == ']') continue;
            if (kept == *error.offset()) break;
            ++kept;
        }
        place = i;
    }
    // The library quotes what it last read, which may reach back into the prefix; the quote from
    // the reply below replaces it.
    std::string reason = error.reason();
    if (const auto lastRead = reason.find("; last read: "); lastRead != std::string::npos) reason.resize(lastRead);

    if (place < jsonPrefix.size()) {
        const TextPosition at = textPosition(jsonPrefix, place);
        return "parse error at line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
               " of the configured prefix: " + reason;
    }
    const std::size_t inReply = place - jsonPrefix.size();
    if (inReply >= reply.size()) return "parse error at the end of the reply: " + reason;
    const TextPosition at = textPosition(reply, inReply);
    return "parse error at line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
           " of the reply: " + reason + ", at \"" + std::string(leadingBytes(reply.substr(inReply), kQuotedBytes)) +
           "\"";
}

}  // namespace promo::detail
