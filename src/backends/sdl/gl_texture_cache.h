// GPU copies of the game's textures: uploaded on first use, again when their pixels change,
// freed once the texture is gone. Also the two built-in pictures: plain white and a soft dot.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "backends/sdl/gl_handles.h"
#include "engine_api/log.h"
#include "engine_api/texture.h"

namespace backends::sdl {

class GlTextureCache {
public:
    explicit GlTextureCache(engine::Log& log);

    /// The GL texture for `texture` (white for null or for one that cannot be uploaded).
    GLuint get(const std::shared_ptr<const engine::Texture>& texture);
    /// A small white texture: surfaces without a picture multiply by it.
    GLuint white() const { return white_.get(); }
    /// A round dot with soft edges: the default particle.
    GLuint softDot() const { return softDot_.get(); }
    /// Frees the copies of textures that no longer exist.
    void sweep();
    /// Number of textures held (built-in ones not counted).
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const engine::Texture> source;
        std::uint64_t revision = 0;
        engine::TextureWrap wrap = engine::TextureWrap::Repeat;
        engine::TextureFilter filter = engine::TextureFilter::Bilinear;
        /// The smaller levels exist for the current pixels.
        bool mipmapped = false;
        GlTexture gl;
    };
    void upload(Entry& e, const engine::Texture& t);
    void applySampling(Entry& e, const engine::Texture& t);
    /// Fills the levels below 0 of the bound texture from `t`'s pixels.
    void makeMipmaps(Entry& e, const engine::Texture& t);

    engine::Log& log_;
    GLint maxSize_ = 0;
    float maxAnisotropy_ = 0;  // 0 without the extension
    std::map<const engine::Texture*, Entry> entries_;
    GlTexture white_;
    GlTexture softDot_;
};

/// Uploads RGBA pixels (rows as given: the first row is texture coordinate v = 0) into a new
/// texture with linear filtering, clamped at the edges.
GlTexture uploadRgba(int width, int height, const void* pixels);

}  // namespace backends::sdl
