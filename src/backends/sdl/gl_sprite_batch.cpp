// The quad batch: one vertex upload per flush, one draw per run of quads sharing a texture.
#include "backends/sdl/gl_sprite_batch.h"

#include <cstdint>

#include "backends/sdl/gl_program.h"

namespace backends::sdl {

// Quads gather in CPU memory as four vertices each, while runs_ records how many neighbouring
// quads share a texture; flush uploads the vertices and walks the runs in the order they were
// added, so later quads blend over earlier ones. The constructor stores the vertex layout and
// index buffer in the vertex array once, and flush relies on that. The index buffer outlives a
// flush and is refilled only when a batch holds more quads than it covers.
GlSpriteBatch::GlSpriteBatch(GlCounters* counters)
    : counters_(counters), vertexArray_(makeVertexArray()), vertexBuffer_(makeBuffer()), indexBuffer_(makeBuffer()) {
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    constexpr GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    // The vertex array remembers this binding, so it must be made while the array is bound; flush
    // fills the index buffer without binding it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_.get());
    glBindVertexArray(0);
}

void GlSpriteBatch::add(GLuint texture, const std::array<engine::Vec3, 4>& c, UvRect uv, engine::Color k) {
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({c[static_cast<std::size_t>(i)].x, c[static_cast<std::size_t>(i)].y,
                             c[static_cast<std::size_t>(i)].z, us[i], vs[i], k.r, k.g, k.b, k.a});
    // Only the last run is compared, which keeps drawing order: textures A, B, A give three runs,
    // not two.
    if (runs_.empty() || runs_.back().texture != texture)
        runs_.push_back({texture, 1});
    else
        ++runs_.back().quads;
}

void GlSpriteBatch::addRect(GLuint texture, float x, float y, float w, float h, UvRect uv, engine::Color color) {
    add(texture, {engine::Vec3{x, y, 0}, engine::Vec3{x + w, y, 0}, engine::Vec3{x + w, y + h, 0}, engine::Vec3{x, y + h, 0}},
        uv, color);
}

void GlSpriteBatch::flush() {
    if (vertices_.empty()) return;
    const std::size_t quads = vertices_.size() / 4;
    glBindVertexArray(vertexArray_.get());
    // Indices depend only on a quad's number, so a larger buffer also serves smaller batches. Quad
    // 1 becomes 4, 5, 6 and 4, 6, 7.
    if (quads > indexQuads_) {
        std::vector<std::uint32_t> indices;
        indices.reserve(quads * 6);
        for (std::uint32_t q = 0; q < quads; ++q)
            indices.insert(indices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_DYNAMIC_DRAW);
        indexQuads_ = quads;
    }
    // Unlike the index buffer, this binding is not part of the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    std::size_t first = 0;
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        // The offset is in bytes: after a run of 2 quads the next starts at 2 * 6 * 4 = 48.
        glDrawElements(GL_TRIANGLES, r.quads * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * 6 * sizeof(std::uint32_t)));
        first += static_cast<std::size_t>(r.quads);
    }
    if (counters_) {
        counters_->drawCalls += static_cast<int>(runs_.size());
        counters_->stateChanges += static_cast<int>(runs_.size()) + 1;  // the textures and the vertex array
    }
    glBindVertexArray(0);
    vertices_.clear();
    runs_.clear();
}

}  // namespace backends::sdl
