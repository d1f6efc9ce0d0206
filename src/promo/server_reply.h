// How a reply of the studio's server is read into a record: a reply that mentions "Not Found"
// carries no data; any other reply is wrapped in the configured prefix and a closing brace.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "promo/jsonxmlhelper.h"
#include "promo/record_errors.h"

namespace promo {

/// The longest settings or games-list reply that is read, unless a setting says otherwise. A
/// settings row is a few hundred bytes and the games list one short row per game; anything much
/// longer is not a reply of ours, and parsing it would stall a frame.
inline constexpr std::size_t kMaxRecordReplyBytes = 64 * 1024;

/// How much of a reply a log line quotes.
inline constexpr std::size_t kLoggedReplyBytes = 256;

/// The text by which the server says it has no data for a request.
inline constexpr std::string_view kNotFoundReply = "Not Found";

/// What one reply of the studio's server means for the record in force.
template <class R>
struct ServerReply {
    /// The three outcomes of reading a reply.
    enum class Kind {
        Parsed,    ///< `record` holds the newly read record
        NotFound,  ///< the server has no data; the record in force stays
        Invalid,   ///< the reply does not read as a record; `error` says why
    };
    Kind kind = Kind::NotFound;
    std::optional<R> record;  ///< set for Parsed
    std::string error;        ///< set for Invalid
};

/// Reads `jsonPrefix` + `reply` + "}" into a fresh record with JsonXmlHelper::LoadFromString,
/// unless the reply contains "Not Found" (letter case counts). With `isArray` false every square
/// bracket is removed first, so the server's one-row array reads as that row. Never throws.
template <SerializableRecord R>
ServerReply<R> readServerReply(std::string_view jsonPrefix, std::string_view reply, bool isArray) {
    ServerReply<R> outcome;
    if (reply.find(kNotFoundReply) != std::string_view::npos) return outcome;
    std::string text;
    text.reserve(jsonPrefix.size() + reply.size() + 1);
    text.append(jsonPrefix).append(reply).append("}");
    try {
        JsonXmlHelper::LoadFromString(outcome.record, text, isArray);
    } catch (const RecordParseError& error) {
        outcome.kind = ServerReply<R>::Kind::Invalid;
        outcome.error = error.what();
        outcome.record.reset();
        return outcome;
    }
    if (!outcome.record) {
        outcome.kind = ServerReply<R>::Kind::Invalid;
        outcome.error = "the reply holds no record";
        return outcome;
    }
    outcome.kind = ServerReply<R>::Kind::Parsed;
    return outcome;
}

}  // namespace promo
