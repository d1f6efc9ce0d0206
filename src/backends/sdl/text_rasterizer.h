// Text to pixels through SDL2_ttf: one font file (a setting), opened once and set to each pixel
// size as it is asked for, lines wrapped to a width and aligned left, centred or right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_api/log.h"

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
    /// True when the font has a glyph for `codePoint` (false when the font is missing).
    bool provides(char32_t codePoint);

private:
    /// The font at `pixelSize` (clamped), or null when it cannot be opened.
    _TTF_Font* font(int pixelSize);
    std::string path_;
    engine::Log& log_;
    bool started_ = false;
    bool failed_ = false;
    // One face for every size: each opened face keeps its own tables, shaping data and glyph
    // cache (about half a megabyte), and texts are drawn at a few dozen sizes. Texts become
    // textures that are kept while drawn, so changing the size (which empties the glyph cache)
    // happens only when a new text or size is drawn.
    _TTF_Font* font_ = nullptr;
    int size_ = 0;
};

}  // namespace backends::sdl
