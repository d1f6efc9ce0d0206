// The one reader of typed JSON members, used by the settings, the scenarios, the text table and
// the studio's records. Every refusal reads "<where>: <field>: <problem>": what was being read
// (a file, "settings", "scenario", a record), the member's path in it, and what is wrong.
// Include it only from source files: it brings all of nlohmann/json.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// A member that is missing, of the wrong type or out of range, or a whole text of the wrong
/// shape (then `field()` is empty and the text reads "<where>: <problem>").
class FieldError : public std::runtime_error {
public:
    FieldError(std::string where, std::string field, std::string problem)
        : std::runtime_error(compose(where, field, problem)),
          where_(std::move(where)),
          field_(std::move(field)),
          problem_(std::move(problem)) {}

    /// What was being read: a file, "settings", "scenario", a record's name.
    const std::string& where() const noexcept { return where_; }
    /// The member's path inside it ("taps[2].at"); empty for the whole text.
    const std::string& field() const noexcept { return field_; }
    /// What is wrong ("must be a number").
    const std::string& problem() const noexcept { return problem_; }

    /// The one form of every refusal.
    static std::string compose(const std::string& where, const std::string& field, const std::string& problem) {
        return field.empty() ? where + ": " + problem : where + ": " + field + ": " + problem;
    }

private:
    std::string where_;
    std::string field_;
    std::string problem_;
};

/// One value of a JSON text and where it stands. Reading a member or an item gives another
/// JsonField whose path names it; a typed read checks the value and throws FieldError naming
/// that path. An absent member is a JsonField that is not present(); reading it says "is missing".
class JsonField {
public:
    /// The whole of a text; `where` names it in errors. The value must outlive this field and
    /// every field read from it.
    JsonField(const nlohmann::json& value, std::string where) : value_(&value), where_(std::move(where)) {}
    /// A value that stands at `path` inside what `where` names (a setting's value: "settings",
    /// "studio.sitesData").
    JsonField(const nlohmann::json& value, std::string where, std::string path)
        : value_(&value), where_(std::move(where)), path_(std::move(path)) {}

    /// What is being read, as refusals name it.
    const std::string& where() const { return where_; }
    /// This value's path inside it ("taps[2].at"); empty for the whole text.
    const std::string& path() const { return path_; }
    /// The value itself; null for an absent member.
    const nlohmann::json* value() const { return value_; }

    /// True when the member is in the text (with any value, null included).
    bool present() const { return value_ != nullptr; }
    /// True when the member is absent or null: a field a record leaves at its default.
    bool absentOrNull() const { return value_ == nullptr || value_->is_null(); }

    /// The member `name` of this object (absent when this is not an object or lacks it).
    JsonField operator[](std::string_view name) const {
        const nlohmann::json* member = nullptr;
        if (value_ != nullptr && value_->is_object()) {
            const auto found = value_->find(name);
            if (found != value_->end()) member = &*found;
        }
        return JsonField(member, where_, path_.empty() ? std::string(name) : path_ + "." + std::string(name));
    }
    /// Item `index` of this array; this must be an array with that many items.
    JsonField item(std::size_t index) const {
        const auto& items = array();
        const nlohmann::json* at = index < items.size() ? &items[index] : nullptr;
        return JsonField(at, where_, path_ + "[" + std::to_string(index) + "]");
    }

    /// The items of this array, each required to be an object.
    std::vector<JsonField> objects() const {
        std::vector<JsonField> out;
        for (std::size_t i = 0; i < size(); ++i) {
            out.push_back(item(i));
            out.back().object();
        }
        return out;
    }

    /// Refuses this value with `problem`.
    [[noreturn]] void fail(const std::string& problem) const { throw FieldError(where_, path_, problem); }

    /// The value as a JSON object.
    const nlohmann::json& object() const { return checked(&nlohmann::json::is_object, "must be an object"); }
    /// The value as a JSON array.
    const nlohmann::json& array() const { return checked(&nlohmann::json::is_array, "must be a list"); }
    /// How many items this array has.
    std::size_t size() const { return array().size(); }
    /// A text.
    std::string text() const {
        return checked(&nlohmann::json::is_string, "must be a text").get_ref<const std::string&>();
    }
    /// A text that is not empty; `what` names what it must be ("a language code").
    std::string nonEmptyText(const std::string& what) const {
        std::string t = present() && value_->is_string() ? value_->get<std::string>() : std::string();
        if (t.empty()) fail("must be " + what);
        return t;
    }
    /// true or false.
    bool flag() const { return checked(&nlohmann::json::is_boolean, "must be true or false").get<bool>(); }
    /// Any finite number.
    double number() const {
        const double v = checked(&nlohmann::json::is_number, "must be a number").get<double>();
        if (!std::isfinite(v)) fail("must be a finite number");
        return v;
    }
    /// A finite number of 0 or more.
    double nonNegative() const {
        const double v = number();
        if (v < 0) fail("must be a number of 0 or more");
        return v;
    }
    /// A whole number written as one (no fraction part, even .0), in the range of int.
    int integer() const {
        const auto& v = checked(&nlohmann::json::is_number_integer, "must be a whole number");
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max())
                                   : (v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                      v.get<std::int64_t>() > std::numeric_limits<int>::max()))
            fail("must be a whole number from " + std::to_string(std::numeric_limits<int>::min()) + " to " +
                 std::to_string(std::numeric_limits<int>::max()));
        return v.get<int>();
    }
    /// A whole number of 0 or more, written as one.
    std::uint64_t count() const {
        if (!checked(&nlohmann::json::is_number, "must be a whole number of 0 or more").is_number_unsigned())
            fail("must be a whole number of 0 or more");
        return value_->get<std::uint64_t>();
    }
    /// A whole number in the range of int that may be written with a zero fraction part (30.0):
    /// what a number means to a reader that only keeps whole numbers. `describe` says what the
    /// refused value was, for the error text.
    template <class Describe>
    int wholeNumber(Describe&& describe) const {
        constexpr auto lowest = static_cast<double>(std::numeric_limits<int>::min());
        constexpr auto highest = static_cast<double>(std::numeric_limits<int>::max());
        if (present()) {
            const nlohmann::json& v = *value_;
            if (v.is_number_unsigned()) {
                if (v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())) return v.get<int>();
            } else if (v.is_number_integer()) {
                const auto n = v.get<std::int64_t>();
                if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                    return static_cast<int>(n);
            } else if (v.is_number_float()) {
                const double n = v.get<double>();
                if (std::isfinite(n) && std::trunc(n) == n && n >= lowest && n <= highest) return static_cast<int>(n);
            }
        }
        fail("must be a whole number, got " + (present() ? describe(*value_) : std::string("nothing")));
    }

    /// Refuses the first member of this object whose name is not among `known`.
    void onlyMembers(std::initializer_list<std::string_view> known) const {
        for (auto it = object().begin(); it != object().end(); ++it) {
            bool listed = false;
            for (std::string_view k : known) listed = listed || it.key() == k;
            if (!listed) (*this)[it.key()].fail("unknown field");
        }
    }

    /// The type of a value in words, for error texts ("a number", "a text").
    static std::string kindOf(const nlohmann::json& v) {
        switch (v.type()) {
            case nlohmann::json::value_t::null: return "null";
            case nlohmann::json::value_t::object: return "an object";
            case nlohmann::json::value_t::array: return "a list";
            case nlohmann::json::value_t::string: return "a text";
            case nlohmann::json::value_t::boolean: return "true or false";
            case nlohmann::json::value_t::number_integer:
            case nlohmann::json::value_t::number_unsigned: return "a whole number";
            case nlohmann::json::value_t::number_float: return "a number";
            default: return v.type_name();
        }
    }

private:
    JsonField(const nlohmann::json* value, const std::string& where, std::string path)
        : value_(value), where_(where), path_(std::move(path)) {}

    const nlohmann::json& checked(bool (nlohmann::json::*is)() const noexcept, const char* problem) const {
        if (!present()) fail("is missing");
        if (!(value_->*is)()) fail(std::string(problem) + ", not " + kindOf(*value_));
        return *value_;
    }

    const nlohmann::json* value_;
    std::string where_;
    std::string path_;
};

/// Parses a whole JSON text; `where` names it when it is not JSON.
inline nlohmann::json parseJson(const std::string& text, const std::string& where) {
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) throw FieldError(where, "", "not valid JSON");
    return parsed;
}

/// Reads and parses a JSON file, named by its path when it cannot be read or is not JSON.
inline nlohmann::json readJsonFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw FieldError(path, "", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return parseJson(text.str(), path);
}

/// Runs `read` and hands a refusal of the reader on as an `Error` with the same text, for readers
/// whose callers catch an error type of their own (SettingsError, ScenarioError, ...).
template <class Error, class Read>
auto rethrowAs(Read&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const FieldError& e) {
        throw Error(e.what());
    }
}

}  // namespace engine
