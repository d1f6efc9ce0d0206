// UTF-8 to code points and back, for the code that asks about single characters (the font check).
#pragma once

#include <string>
#include <vector>

namespace engine {

/// The code points of `text`; a broken or cut-off sequence reads as one U+FFFD per byte.
std::vector<char32_t> decodeUtf8(const std::string& text);
/// One code point as UTF-8.
std::string encodeUtf8(char32_t codePoint);

}  // namespace engine
