// The check a drawing backend makes at start: which languages of the texts table need characters
// its font cannot draw, so that a translator reads it in the log instead of finding empty boxes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine_api/localization.h"
#include "engine_api/log.h"

namespace engine {

/// The characters of one language's texts that the font lacks.
struct MissingGlyphs {
    std::string code;
    std::string name;
    std::vector<char32_t> first;  ///< the first few, each once, in the order the texts use them
    std::size_t count = 0;        ///< how many different ones there are in all
};

/// Every language of `table` (in table order) whose texts hold a character `provided` answers
/// false for, with at most `shown` of them. Line breaks and other control characters are
/// layout, not glyphs, and are not asked about. Text that is not valid UTF-8 counts a U+FFFD.
std::vector<MissingGlyphs> findMissingGlyphs(const TextTable& table, const std::function<bool(char32_t)>& provided,
                                             std::size_t shown = 5);

/// findMissingGlyphs, one error line of `log` per language, naming the font `fontName`:
///   localization: the font "F" has no glyph for 3 characters of "ja" (日本語): "日" U+65E5, ...
/// Returns the number of languages logged.
std::size_t logMissingGlyphs(const TextTable& table, Log& log, const std::string& fontName,
                             const std::function<bool(char32_t)>& provided);

}  // namespace engine
