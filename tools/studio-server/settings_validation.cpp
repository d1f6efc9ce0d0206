// The rules behind each field, with the message the dashboard shows beside it.
#include "settings_validation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <regex>
#include <set>

namespace studio {

namespace {

// Turns a JSON object of requested changes into a list of typed changes or a message for each
// refused field. Each field name selects a branch; wholeNumber or text first settles the JSON
// type, and the branch then checks the range, the format or the list of known packages. Settings
// and a game's own fields have separate entry points that share these helpers and the same result
// type. A single error empties the list of changes, so a caller never receives part of a request
// to apply. No state is kept between calls beyond constant tables and compiled patterns.
constexpr std::int64_t kMaxDelaySeconds = 24 * 60 * 60;

// A whole number from a JSON integer or from text holding only one; none for anything else.
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value) {
    // The JSON library counts unsigned numbers as integers too, so this test must come before the
    // one for integers. Otherwise a value such as 9223372036854775808 would be converted to a
    // negative number instead of being refused.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    // Fractions end here as well: 5.0 is a JSON float, not an integer, and is refused.
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so the end must be checked too: "12"
    // and "-3" pass, while "12a", " 12" and "+12" do not. Overflow is reported through error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::optional<std::string> text(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

bool isVersion(const std::string& version) {
    // One to four dot-separated groups of up to five digits, then an optional suffix after - or +:
    // 1.2.0 and 1.2.0-beta.1 match, while v1.2 and "1.2." do not.
    static const std::regex pattern(R"(^[0-9]{1,5}(\.[0-9]{1,5}){0,3}([-+][0-9A-Za-z.]{1,20})?$)");
    return std::regex_match(version, pattern);
}

}  // namespace

// Keep these names in step with the branches of validateSettingsChanges that accept a value: a
// name found only here would be refused there as unknown.
const std::vector<std::string_view>& editableSettingsFields() {
    static const std::vector<std::string_view> fields{"adsVisibility", "bigAd",       "smallAd",
                                                      "featureAd",     "exitAd",      "moregamesAd",
                                                      "disableAdsVersions", "delayInAds", "adsNetworkPriority"};
    return fields;
}

ValidatedChanges validateSettingsChanges(const nlohmann::json& body, const std::vector<std::string>& knownPackages) {
    ValidatedChanges result;
    if (!body.is_object() || body.empty()) {
        result.errors["(body)"] = "send a JSON object of the fields to change";
        return result;
    }
    const auto known = [&](const std::string& package) {
        return std::find(knownPackages.begin(), knownPackages.end(), package) != knownPackages.end();
    };
    for (const auto& item : body.items()) {
        // Named copies rather than a structured binding: clang 14 cannot capture a binding.
        const std::string& field = item.key();
        const auto& value = item.value();
        auto fail = [&](std::string message) { result.errors[field] = std::move(message); };
        if (field == "adsVisibility") {
            const auto number = wholeNumber(value);
            // The number is carried as 64 bits but must fit in 32, so 3000000000 is refused.
            if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
                *number > std::numeric_limits<std::int32_t>::max()) {
                fail("a whole number: 0 turns every ad off, any other value lets them run");
            } else {
                result.changes.push_back({field, *number});
            }
        } else if (field == "delayInAds") {
            const auto number = wholeNumber(value);
            // The upper bound is included: 86400 passes and 86401 does not.
            if (!number || *number < 0 || *number > kMaxDelaySeconds) {
                fail("whole seconds from 0 to " + std::to_string(kMaxDelaySeconds));
            } else {
                result.changes.push_back({field, *number});
            }
        } else if (field == "adsNetworkPriority") {
            const auto number = wholeNumber(value);
            if (!number || (*number != 0 && *number != 1)) {
                fail("0 (Google, then Unity) or 1 (Unity, then Google)");
            } else {
                result.changes.push_back({field, *number});
            }
        } else if (field == "bigAd" || field == "smallAd" || field == "featureAd" || field == "exitAd") {
            // Empty text is accepted without the lookup; any other text must equal a known package
            // exactly, including case.
            const auto package = text(value);
            if (!package) {
                fail("a package identifier as text");
            } else if (!package->empty() && !known(*package)) {
                fail("not a game of the studio: " + package->substr(0, 80));
            } else {
                result.changes.push_back({field, *package});
            }
        } else if (field == "moregamesAd") {
            if (!value.is_array()) {
                fail("a list of package identifiers");
                continue;
            }
            // The list is stored as one text in the order given: ["a.b", "c.d"] becomes "a.b|c.d".
            // An empty array is valid and gives empty text.
            std::string joined;
            std::set<std::string> seen;
            for (const auto& item : value) {
                const auto package = text(item);
                if (!package || package->empty()) {
                    fail("every entry is a package identifier");
                    break;
                }
                if (!known(*package)) {
                    fail("not a game of the studio: " + package->substr(0, 80));
                    break;
                }
                if (!seen.insert(*package).second) {
                    fail("listed twice: " + *package);
                    break;
                }
                if (!joined.empty()) joined += '|';
                joined += *package;
            }
            // The breaks above leave only the inner loop, so this test keeps a partly joined list
            // from being recorded as a change.
            if (!result.errors.contains(field)) result.changes.push_back({field, joined});
        } else if (field == "disableAdsVersions") {
            const auto version = text(value);
            if (!version || (!version->empty() && !isVersion(*version))) {
                fail("one application version such as 1.2.0, or empty; the game compares it whole");
            } else {
                result.changes.push_back({field, *version});
            }
        } else if (field == "sno" || field == "packageName") {
            fail("cannot be changed");
        } else {
            fail("unknown field");
        }
    }
    // A valid bigAd sent together with a delayInAds of -1 therefore yields one error and no
    // changes.
    if (!result.errors.empty()) result.changes.clear();
    return result;
}

ValidatedChanges validateGameChanges(const nlohmann::json& body) {
    ValidatedChanges result;
    if (!body.is_object() || body.empty()) {
        result.errors["(body)"] = "send a JSON object of the fields to change";
        return result;
    }
    // A structured binding works here because no lambda captures it, unlike in
    // validateSettingsChanges.
    for (const auto& [field, value] : body.items()) {
        if (field == "appStoreId") {
            const auto id = text(value);
            if (!id) {
                result.errors[field] = "digits as text";
            } else if (const auto error = appStoreIdError(*id)) {
                // Empty text passes appStoreIdError, so an identifier can be cleared.
                result.errors[field] = *error;
            } else {
                result.changes.push_back({field, *id});
            }
        } else if (field == "sno" || field == "packageName") {
            result.errors[field] = "cannot be changed";
        } else {
            result.errors[field] = "unknown field";
        }
    }
    if (!result.errors.empty()) result.changes.clear();
    return result;
}

std::optional<std::string> packageNameError(std::string_view packageName) {
    // The group after the first part must occur at least once, which forces a dot: com.studio.game
    // matches, while game and com.1game do not.
    static const std::regex pattern(R"(^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)+$)");
    // The length is tested first, so the expression never runs on more than 100 characters.
    if (packageName.empty() || packageName.size() > 100 ||
        !std::regex_match(packageName.begin(), packageName.end(), pattern)) {
        return "two or more parts separated by dots, each starting with a letter (like com.studio.game)";
    }
    return std::nullopt;
}

std::optional<std::string> appStoreIdError(std::string_view appStoreId) {
    // all_of is true for an empty range, which is what lets empty text through. Comparing with '0'
    // and '9' keeps the test independent of the locale.
    if (appStoreId.size() > 15 || !std::all_of(appStoreId.begin(), appStoreId.end(),
                                                [](char c) { return c >= '0' && c <= '9'; })) {
        return "digits only (at most 15), or empty";
    }
    return std::nullopt;
}

}  // namespace studio
