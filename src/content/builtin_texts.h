// The game's texts in every language, as shipped: texts.json, built into the program.
#pragma once

namespace content {

/// The text of texts.json (a table of one object per language; see engine::TextTable).
const char* builtInTexts();

}  // namespace content

#include <string>

namespace content {

/// The shipped text of `key` in the first language: what a scene shows before its observers
/// apply the player's language (and all it shows in a world without the localization package).
/// The key itself for a key the table lacks.
std::string defaultText(const std::string& key);

}  // namespace content
