// How a reply of the studio's server is read into a record: a reply that mentions "Not Found"
// carries no data; any other reply is wrapped in the configured prefix and a closing brace.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "promo/jsonxmlhelper.h"
#include "promo/record_errors.h"
#include "promo/record_fields.h"
#include "promo/record_json.h"
#include "promo/reply_limits.h"

namespace promo {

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

namespace detail {

/// True when `object` holds at least one of the record's members with a value other than null.
template <SerializableRecord R>
bool holdsAnyMember(const nlohmann::json& object) {
    bool any = false;
    R probe{};
    forEachField(probe, [&](std::string_view name, const auto&) {
        const auto found = object.find(name);
        any = any || (found != object.end() && !found->is_null());
    });
    return any;
}

/// The name of the first field of the wrapper record `R` that `object` does not fill: absent,
/// null, or a nested record holding none of its members. Empty when every field is there.
template <SerializableRecord R>
std::string missingField(const nlohmann::json& object) {
    std::string missing;
    R probe{};
    forEachField(probe, [&](std::string_view name, const auto& member) {
        if (!missing.empty()) return;
        using T = std::remove_cvref_t<decltype(member)>;
        const auto found = object.find(name);
        bool absent = found == object.end() || found->is_null();
        if constexpr (SerializableRecord<T>) {
            absent = absent || (found->is_object() && !holdsAnyMember<T>(*found));
        }
        if (absent) missing = name;
    });
    return missing;
}

/// The text of a parse error found in `jsonPrefix` + `reply` + "}" (with every square bracket
/// removed when `bracketsRemoved`), its line and column counted in the reply.
std::string replyParseError(const RecordParseError& error, std::string_view jsonPrefix, std::string_view reply,
                            bool bracketsRemoved);

}  // namespace detail

/// Reads `jsonPrefix` + `reply` + "}" into a fresh record, as JsonXmlHelper::LoadFromString
/// does, unless the reply contains "Not Found" (letter case counts). With `isArray` false every
/// square bracket is removed first, so the server's one-row array reads as that row. A reply
/// that reads as JSON but leaves a field of the wrapper empty (no settings row, no games list)
/// is Invalid: it carries nothing to put in force. Never throws.
template <SerializableRecord R>
ServerReply<R> readServerReply(std::string_view jsonPrefix, std::string_view reply, bool isArray) {
    using Kind = typename ServerReply<R>::Kind;
    ServerReply<R> outcome;
    if (reply.find(kNotFoundReply) != std::string_view::npos) return outcome;
    std::string text;
    text.reserve(jsonPrefix.size() + reply.size() + 1);
    text.append(jsonPrefix).append(reply).append("}");
    if (!isArray) text = JsonXmlHelper::removeArrayBrackets(text);
    outcome.kind = Kind::Invalid;
    try {
        const nlohmann::json parsed = detail::parseJsonText(text);
        if (parsed.is_object()) {
            const std::string missing = detail::missingField<R>(parsed);
            if (!missing.empty()) {
                outcome.error = "the reply holds no \"" + missing + "\" row";
                return outcome;
            }
        }
        outcome.record = recordFromJson<R>(parsed);
    } catch (const RecordParseError& error) {
        outcome.error = detail::replyParseError(error, jsonPrefix, reply, !isArray);
        outcome.record.reset();
        return outcome;
    }
    outcome.kind = Kind::Parsed;
    return outcome;
}

}  // namespace promo
