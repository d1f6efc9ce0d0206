// Which languages need glyphs the font lacks: every text decoded from UTF-8, each character asked
// about once per language.
#include "engine/missing_glyphs.h"

#include <cstdio>
#include <set>

#include "engine/utf8.h"

namespace engine {

namespace {

// Finds the characters each language needs but the font cannot draw, and reports them.
// findMissingGlyphs() collects one entry per affected language, and logMissingGlyphs() turns each
// entry into one log line, using codeOf() for the code points. Languages with nothing missing
// produce no entry and so no line.
std::string codeOf(char32_t cp) {
    // At least four hex digits, more when needed: 0x41 gives U+0041 and 0x1F600 gives U+1F600.
    // Even eight digits fit the buffer.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

}  // namespace

std::vector<MissingGlyphs> findMissingGlyphs(const TextTable& table, const std::function<bool(char32_t)>& provided,
                                             std::size_t shown) {
    std::vector<MissingGlyphs> out;
    for (std::size_t i = 0; i < table.languages().size(); ++i) {
        MissingGlyphs missing{table.languages()[i].code, table.languages()[i].name, {}, 0};
        // Started afresh for each language, so a character lacking in two languages counts in
        // both.
        std::set<char32_t> asked;
        for (const auto& [key, text] : table.texts(static_cast<int>(i)))
            for (char32_t cp : decodeUtf8(text)) {
                // The order matters: control characters are dropped first, then insert() rejects
                // repeats, so provided() is asked only about new characters.
                if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || !asked.insert(cp).second || provided(cp)) continue;
                // The limit applies to the list, not the count: with A and B missing from "AAB"
                // and shown at 1, first holds A and count is 2.
                if (missing.first.size() < shown) missing.first.push_back(cp);
                ++missing.count;
            }
        if (missing.count > 0) out.push_back(std::move(missing));
    }
    return out;
}

std::size_t logMissingGlyphs(const TextTable& table, Log& log, const std::string& fontName,
                             const std::function<bool(char32_t)>& provided) {
    const std::vector<MissingGlyphs> languages = findMissingGlyphs(table, provided);
    for (const MissingGlyphs& m : languages) {
        // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about a literal + std::string.
        std::string line = "localization: the font \"";
        line += fontName;
        line += "\" has no glyph for ";
        line += std::to_string(m.count);
        line += m.count == 1 ? " character" : " characters";
        line += " of \"";
        line += m.code;
        line += "\" (";
        line += m.name;
        line += "), shown as empty boxes: ";
        for (std::size_t k = 0; k < m.first.size(); ++k) {
            if (k > 0) line += ", ";
            line += '"';
            line += encodeUtf8(m.first[k]);
            line += "\" ";
            line += codeOf(m.first[k]);
        }
        // Tells the reader the list was cut, for example when 7 are missing and 5 are listed.
        if (m.count > m.first.size()) line += ", ...";
        log.error(line);
    }
    return languages.size();
}

}  // namespace engine
