// Coloured, textured quads gathered and drawn in as few calls as their textures allow: the UI,
// particle billboards and 3D texts all go through it with the sprite program bound.
#pragma once

#include <array>
#include <vector>

#include "backends/sdl/gl_counters.h"
#include "backends/sdl/gl_handles.h"
#include "engine_api/math.h"

namespace backends::sdl {

/// Texture coordinates of a quad's corners: u0/v0 at the first corner, u1/v1 at the third.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class GlSpriteBatch {
public:
    /// Counts its draws and binds into `counters` when given.
    explicit GlSpriteBatch(GlCounters* counters = nullptr);

    /// Adds a quad. Corners in order: top-left, top-right, bottom-right, bottom-left; the
    /// top-left one gets (u0, v0) and the bottom-right one (u1, v1).
    void add(GLuint texture, const std::array<engine::Vec3, 4>& corners, UvRect uv, engine::Color color);
    /// An axis-aligned rectangle in screen pixels at depth 0.
    void addRect(GLuint texture, float x, float y, float width, float height, UvRect uv, engine::Color color);
    /// Draws what was added, in order, with the program and blending already set; then empties.
    void flush();
    bool empty() const { return vertices_.empty(); }

private:
    struct Vertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct Run {
        GLuint texture;
        GLsizei quads;
    };
    GlCounters* counters_;
    GlVertexArray vertexArray_;
    GlBuffer vertexBuffer_;
    GlBuffer indexBuffer_;
    std::size_t indexQuads_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
};

}  // namespace backends::sdl
