// Text to pixels through SDL2_ttf: one font file (a setting), opened once per pixel size,
// lines wrapped to a width and aligned left, centred or right.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"

struct _TTF_Font;

namespace backends::sdl {

/// How the lines of a text line up with each other.
enum class LineAlign { Left, Center, Right };

/// White text with coverage in alpha, `width` × `height` pixels, top row first, RGBA.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class TextRasterizer {
public:
    /// Smallest and largest pixel size drawn; sizes outside are clamped.
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 320;

    /// Uses the font file at `fontPath`. A font that cannot be opened is logged once; texts are
    /// then not drawn.
    TextRasterizer(std::string fontPath, engine::Log& log);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    /// The text at `pixelSize`, its lines broken at words to fit `wrapWidth` pixels (0: only at
    /// line breaks). Nothing for an empty text or when the font is missing.
    std::optional<TextImage> render(const std::string& text, int pixelSize, int wrapWidth, LineAlign align);
    /// Distance between lines at `pixelSize`.
    int lineSkip(int pixelSize);
    /// True when the font opened.
    bool usable();

private:
    _TTF_Font* font(int pixelSize);
    std::string path_;
    engine::Log& log_;
    bool started_ = false;
    bool failed_ = false;
    std::map<int, _TTF_Font*> fonts_;
};

}  // namespace backends::sdl
