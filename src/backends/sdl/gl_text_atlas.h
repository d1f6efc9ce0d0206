// One texture that holds many texts, so that texts drawn one after another need no texture
// change and the quad batch draws them in one call. Each text keeps a border of copies of its
// edge texels, so filtering at its edges reads what a texture of its own, clamped at the
// edges, would give.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "backends/sdl/gl_handles.h"
#include "backends/sdl/gl_sprite_batch.h"
#include "backends/sdl/shelf_packer.h"
#include "backends/sdl/text_rasterizer.h"

namespace backends::sdl {

class GlTextAtlas {
public:
    /// Makes a new, empty texture of `side` × `side` texels (and lets the old one go).
    void reset(int side);
    /// Copies `image` into free room: where its pixels are then, or nothing when there is no room.
    std::optional<UvRect> add(const TextImage& image);
    /// The texture; 0 before the first reset.
    GLuint texture() const { return texture_.get(); }
    int side() const { return packer_.width(); }
    /// Rows from the top taken so far.
    int usedHeight() const { return packer_.usedHeight(); }

private:
    GlTexture texture_;
    ShelfPacker packer_;
    std::vector<std::uint8_t> padded_;  // one text with its border, reused between uploads
};

}  // namespace backends::sdl
