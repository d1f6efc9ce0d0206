// Leaf readers of the JSON mapping: whole numbers, texts and the parse boundary.
#include "promo/record_json.h"

#include <cmath>
#include <limits>

namespace promo::detail {

void readJsonInt(const nlohmann::json& value, int& out, const std::string& path) {
    constexpr auto lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<int>::max());
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(number);
            return;
        }
    } else if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            out = static_cast<int>(number);
            return;
        }
    } else if (value.is_number_float()) {
        // A whole number written with a fraction part (30.0) is still a whole number.
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number && number >= lowest && number <= highest) {
            out = static_cast<int>(number);
            return;
        }
    }
    throw RecordParseError("member \"" + path + "\" must be a whole number, got " + value.dump());
}

void readJsonText(const nlohmann::json& value, std::string& out, const std::string& path) {
    if (!value.is_string()) {
        throw RecordParseError("member \"" + path + "\" must be a text, got " + std::string(value.type_name()));
    }
    out = value.get<std::string>();
}

void requireJsonObject(const nlohmann::json& value, const std::string& path) {
    if (!value.is_object()) {
        throw RecordParseError("\"" + path + "\" must be a JSON object, got " + std::string(value.type_name()));
    }
}

nlohmann::json parseJsonText(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw RecordParseError(error.what());
    }
}

bool isBlankJson(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string dumpCompact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace promo::detail
