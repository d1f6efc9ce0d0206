// GPU textures of texts, made through the rasterizer and kept while they are drawn: a text
// not drawn for a few frames is freed, so a counter that changes every frame does not pile up.
// Texts may share one atlas texture, so that a run of texts is one draw; one too big for it,
// or made while the atlas is full, gets a texture of its own (until the atlas is rebuilt
// between frames, when several wait).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "backends/sdl/gl_handles.h"
#include "backends/sdl/gl_sprite_batch.h"
#include "backends/sdl/gl_text_atlas.h"
#include "backends/sdl/text_rasterizer.h"

namespace backends::sdl {

/// A text ready to draw: the texture that holds it, where in that texture (top row at v0) and
/// its size in pixels. Valid until the frame ends.
struct GlText {
    GLuint texture = 0;
    UvRect uv;
    int width = 0;
    int height = 0;
};

class GlTextCache {
public:
    /// With `shareAtlas` the texts go into one atlas texture; without, each gets its own.
    explicit GlTextCache(TextRasterizer& rasterizer, bool shareAtlas = true)
        : rasterizer_(rasterizer), shareAtlas_(shareAtlas) {}

    /// The texture of a text; null for one that draws nothing. With `fitHeight` above 0 the text
    /// is fitted into `wrapWidth` × `fitHeight` pixels: drawn smaller, step by step, until its
    /// wrapped lines fit (or the smallest size is reached), so a long text is never cut.
    const GlText* get(const std::string& text, int pixelSize, int wrapWidth, LineAlign align, int fitHeight = 0);
    /// Frees texts not asked for in the last frames, and rebuilds the atlas when several texts
    /// did not find room in it.
    void endFrame();
    std::size_t size() const { return entries_.size(); }
    /// Of those, the texts with a texture of their own.
    std::size_t ownTextures() const;
    /// The shared texture (0 until the first text).
    GLuint atlasTexture() const { return atlas_.texture(); }
    TextRasterizer& rasterizer() { return rasterizer_; }

private:
    using Key = std::tuple<std::string, int, int, LineAlign, int>;
    struct Entry {
        GlText text;
        GlTexture own;  // for a text outside the atlas
        std::optional<PackedSpot> spot;  // its place in the atlas
        int drawnPixels = 0;  // the size it was drawn at, after fitting
        bool empty = false;
        std::uint64_t lastUsed = 0;
    };
    /// Puts the text in the atlas, or in a texture of its own when it has no room there.
    void place(Entry& e, const TextImage& image);
    /// Draws every kept text into a new atlas, larger when they would fill most of it.
    void rebuildAtlas();

    TextRasterizer& rasterizer_;
    std::map<Key, Entry> entries_;
    GlTextAtlas atlas_;
    bool shareAtlas_;
    std::uint64_t frame_ = 0;
    GLint maxSize_ = 0;
};

}  // namespace backends::sdl
