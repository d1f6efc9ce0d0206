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
    /// Where a text was put: its pixels in texture coordinates, and its place for remove().
    struct Placed {
        UvRect uv;
        PackedSpot spot;
    };
    /// Empties the atlas and makes it `side` × `side` texels (a new texture only for a new side).
    void reset(int side);
    /// Copies `image` into free room: where its pixels are then, or nothing when there is no room.
    std::optional<Placed> add(const TextImage& image);
    /// Frees the room of a text `width` pixels wide put at `spot`.
    void remove(PackedSpot spot, int width) { packer_.release(spot, width + 2); }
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
