// GPU textures of texts, made through the rasterizer and kept while they are drawn: a text
// not drawn for a few frames is freed, so a counter that changes every frame does not pile up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "backends/sdl/gl_handles.h"
#include "backends/sdl/text_rasterizer.h"

namespace backends::sdl {

/// A text ready to draw: its texture (top row at v = 0) and its size in pixels.
struct GlText {
    GlTexture texture;
    int width = 0;
    int height = 0;
};

class GlTextCache {
public:
    explicit GlTextCache(TextRasterizer& rasterizer) : rasterizer_(rasterizer) {}

    /// The texture of a text; null for one that draws nothing. With `fitHeight` above 0 the text
    /// is fitted into `wrapWidth` × `fitHeight` pixels: drawn smaller, step by step, until its
    /// wrapped lines fit (or the smallest size is reached), so a long text is never cut.
    const GlText* get(const std::string& text, int pixelSize, int wrapWidth, LineAlign align, int fitHeight = 0);
    /// Frees texts not asked for in the last frames.
    void endFrame();
    std::size_t size() const { return entries_.size(); }
    TextRasterizer& rasterizer() { return rasterizer_; }

private:
    using Key = std::tuple<std::string, int, int, LineAlign, int>;
    struct Entry {
        GlText text;
        bool empty = false;
        std::uint64_t lastUsed = 0;
    };
    TextRasterizer& rasterizer_;
    std::map<Key, Entry> entries_;
    std::uint64_t frame_ = 0;
    GLint maxSize_ = 0;
};

}  // namespace backends::sdl
