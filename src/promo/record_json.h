// JSON mapping of records by their field lists: members matched by name, absent members left at
// the new record's defaults, unknown members ignored, compact output in declaration order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine_api/json_fields.h"
#include "promo/record_errors.h"
#include "promo/record_fields.h"

namespace promo {

/// Containers (objects and arrays) may nest this deep in a text that is read; a deeper text is
/// refused before anything is built from it, so no recursive work ever meets it. The records
/// themselves need two or three levels.
inline constexpr std::size_t kMaxJsonDepth = 64;

namespace detail {
/// A place in a text: line and column, both counted from 1; the column counts bytes.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};
/// The line and column of byte `offset` (counted from 0) of `text`.
TextPosition textPosition(std::string_view text, std::size_t offset);
/// Parses JSON text nested at most kMaxJsonDepth deep. Throws a RecordParseError for a deeper
/// text and for a syntax error; the latter carries the error's offset and names its line and
/// column.
nlohmann::json parseJsonText(std::string_view text);
/// True when the text holds nothing but JSON whitespace.
bool isBlankJson(std::string_view text);
/// Compact JSON text; invalid UTF-8 in texts is replaced rather than thrown on.
std::string dumpCompact(const nlohmann::ordered_json& value);
/// A few words on a rejected value for an error text: its type, and a number's or a short
/// text's value. Never the whole of a long or nested value.
std::string describeValue(const nlohmann::json& value);
}  // namespace detail

template <SerializableRecord R>
R recordFromJson(const engine::JsonField& object);
template <SerializableRecord R>
R recordFromJson(const nlohmann::json& object);

template <SerializableRecord R>
nlohmann::ordered_json recordToJson(const R& record);

namespace detail {

template <class T>
nlohmann::ordered_json valueToJson(const T& value) {
    if constexpr (IsRecordList<T>::value) {
        auto array = nlohmann::ordered_json::array();
        for (const auto& item : value) array.push_back(recordToJson(item));
        return array;
    } else if constexpr (SerializableRecord<T>) {
        return recordToJson(value);
    } else {
        static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::string>,
                      "record fields are whole numbers, texts, records or lists of records");
        return value;
    }
}

template <class T>
void valueFromJson(const engine::JsonField& value, T& out) {
    if constexpr (IsRecordList<T>::value) {
        out.clear();
        for (std::size_t i = 0; i < value.size(); ++i) {
            out.push_back(recordFromJson<typename T::value_type>(value.item(i)));
        }
    } else if constexpr (SerializableRecord<T>) {
        out = recordFromJson<T>(value);
    } else if constexpr (std::is_same_v<T, int>) {
        out = value.wholeNumber(describeValue);
    } else {
        static_assert(std::is_same_v<T, std::string>,
                      "record fields are whole numbers, texts, records or lists of records");
        out = value.text();
    }
}

}  // namespace detail

/// Builds a fresh record from a JSON object. A member that is absent or null leaves the field at
/// the new record's default; members the record lacks are ignored. Throws engine::FieldError
/// naming the member when `object` is not an object or a member has the wrong type.
template <SerializableRecord R>
R recordFromJson(const engine::JsonField& object) {
    object.object();
    R record{};
    forEachField(record, [&](std::string_view name, auto& member) {
        const engine::JsonField found = object[name];
        if (!found.absentOrNull()) detail::valueFromJson(found, member);
    });
    return record;
}

/// The same for a whole text, refusals named "<record>: <member>: <problem>" and thrown as
/// RecordParseError.
template <SerializableRecord R>
R recordFromJson(const nlohmann::json& object) {
    return engine::rethrowAs<RecordParseError>(
        [&] { return recordFromJson<R>(engine::JsonField(object, std::string(R::recordName))); });
}

/// The record as a JSON object holding every field, in declaration order.
template <SerializableRecord R>
nlohmann::ordered_json recordToJson(const R& record) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    forEachField(record, [&](std::string_view name, const auto& member) {
        object[std::string(name)] = detail::valueToJson(member);
    });
    return object;
}

/// Parses a text holding one JSON object into a fresh record. An empty or blank text, or the
/// literal null, holds no record and gives none. Throws RecordParseError on anything else that is
/// not an object of the record's shape.
template <SerializableRecord R>
std::optional<R> parseRecordJson(std::string_view text) {
    if (detail::isBlankJson(text)) return std::nullopt;
    const nlohmann::json parsed = detail::parseJsonText(text);
    if (parsed.is_null()) return std::nullopt;
    return recordFromJson<R>(parsed);
}

/// The record's compact JSON text.
template <SerializableRecord R>
std::string recordJsonText(const R& record) {
    return detail::dumpCompact(recordToJson(record));
}

}  // namespace promo
