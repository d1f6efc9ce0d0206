// Validation of dashboard changes as the game reads the records: whole numbers where it reads
// whole numbers, known package identifiers where it names games, a version where it compares one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace studio {

/// One validated change: a column of the table and its new value (a number or a text).
struct FieldChange {
    std::string field;
    nlohmann::ordered_json value;
};

/// Valid changes, or the reason for each refused field (field name -> message).
struct ValidatedChanges {
    std::vector<FieldChange> changes;
    std::map<std::string, std::string> errors;
};

/// The editable fields of a settings row, in the record's order.
const std::vector<std::string_view>& editableSettingsFields();

/// Checks a JSON object of settings changes. `knownPackages` are the games of the studio; a
/// field that is not editable (unknown, `sno`, `packageName`) is refused by name.
ValidatedChanges validateSettingsChanges(const nlohmann::json& body, const std::vector<std::string>& knownPackages);

/// Checks a JSON object of changes to a games-list row (`appStoreId` only).
ValidatedChanges validateGameChanges(const nlohmann::json& body);

/// Why `packageName` cannot name a new game (letters, digits and "_" in two or more
/// dot-separated parts, each starting with a letter), or none when it can.
std::optional<std::string> packageNameError(std::string_view packageName);

/// Why `appStoreId` is not an App Store identifier (digits only, or empty), or none.
std::optional<std::string> appStoreIdError(std::string_view appStoreId);

}  // namespace studio
