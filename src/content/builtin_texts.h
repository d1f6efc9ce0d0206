// The game's texts in every language, as shipped: texts.json, built into the program.
#pragma once

#include <string>
#include <vector>

#include "engine_api/localization.h"

namespace content {

/// The text of texts.json (a table of one object per language; see engine::TextTable).
const char* builtInTexts();

/// The shipped table as read by engine::TextTable::parse (source "built-in texts"), with the
/// problems its check found.
struct BuiltInTextTable {
    engine::TextTable table;
    std::vector<std::string> problems;
};

/// builtInTexts() parsed once for the whole program: it never changes while the program runs,
/// and the world's texts and the scenes' default texts both start from it. Throws as
/// TextTable::parse does (each call tries again).
const BuiltInTextTable& builtInTextTable();

}  // namespace content

#include <string>

namespace content {

/// The shipped text of `key` in the first language: what a scene shows before its observers
/// apply the player's language (and all it shows in a world without the localization package).
/// The key itself for a key the table lacks.
std::string defaultText(const std::string& key);

}  // namespace content
