// Which languages need glyphs the font lacks: every text decoded from UTF-8, each character asked
// about once per language.
#include "engine/missing_glyphs.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code points of `s`; a broken or cut-off sequence reads as one U+FFFD.
std::vector<char32_t> decode(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > s.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            valid = valid && (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(valid ? cp : kReplacement);
        i += valid ? length : 1;
    }
    return out;
}

std::string encode(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

std::string codeOf(char32_t cp) {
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
        std::set<char32_t> asked;
        for (const auto& [key, text] : table.texts(static_cast<int>(i)))
            for (char32_t cp : decode(text)) {
                if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || !asked.insert(cp).second || provided(cp)) continue;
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
            line += encode(m.first[k]);
            line += "\" ";
            line += codeOf(m.first[k]);
        }
        if (m.count > m.first.size()) line += ", ...";
        log.error(line);
    }
    return languages.size();
}

}  // namespace engine
