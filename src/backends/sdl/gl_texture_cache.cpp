// Texture uploads with the texture's own wrap and filter, mipmapped when filtered so tiled
// surfaces seen at a slant stay calm.
#include "backends/sdl/gl_texture_cache.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "backends/sdl/mip_chain.h"

namespace backends::sdl {

GlTexture uploadRgba(int width, int height, const void* pixels) {
    GlTexture t = makeClampedLinearTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return t;
}

GlTextureCache::GlTextureCache(engine::Log& log) : log_(log) {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat most = 0;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        maxAnisotropy_ = std::min(most, 4.0f);
    }
    // White is white at any size; 3x3 rather than 1x1 because a software renderer compiles a
    // shader variant per power-of-two-ness of the bound texture, and the text textures drawn
    // beside it in the UI are hardly ever a power of two.
    const std::vector<std::uint8_t> white(3 * 3 * 4, 255);
    white_ = uploadRgba(3, 3, white.data());

    constexpr int kDot = 64;
    std::vector<std::uint8_t> dot(kDot * kDot * 4);
    for (int y = 0; y < kDot; ++y)
        for (int x = 0; x < kDot; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kDot * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kDot * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp((1.0f - d) / 0.45f, 0.0f, 1.0f);
            std::uint8_t* p = &dot[static_cast<std::size_t>((y * kDot + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * a * (3 - 2 * a) * 255));
        }
    softDot_ = uploadRgba(kDot, kDot, dot.data());
}

GLuint GlTextureCache::get(const std::shared_ptr<const engine::Texture>& texture) {
    if (!texture) return white_.get();
    auto [it, added] = entries_.try_emplace(texture.get());
    Entry& e = it->second;
    if (!added && e.source.expired()) {
        // The address was reused by a new texture: start over.
        e = Entry{};
        added = true;
    }
    if (added) e.source = texture;
    if (e.revision != texture->revision()) upload(e, *texture);
    if (!e.gl) return white_.get();
    if (e.wrap != texture->wrap() || e.filter != texture->filter()) applySampling(e, *texture);
    // The GPU holds the picture (and its smaller levels) now: the copy in memory goes, unless
    // the texture is marked as read or changed later.
    texture->releasePixels();
    return e.gl.get();
}

void GlTextureCache::upload(Entry& e, const engine::Texture& t) {
    e.revision = t.revision();
    e.mipmapped = false;
    if (t.width() > maxSize_ || t.height() > maxSize_) {
        log_.error("renderer: texture \"" + t.name() + "\" is " + std::to_string(t.width()) + "x" +
                   std::to_string(t.height()) + ", larger than this GPU takes (" + std::to_string(maxSize_) +
                   "); drawn white");
        e.gl.reset();
        return;
    }
    if (!t.holdsPixels()) {
        // Another renderer uploaded it and let its pixels go.
        log_.error("renderer: texture \"" + t.name() + "\" no longer holds its pixels; drawn white");
        e.gl.reset();
        return;
    }
    if (!e.gl) e.gl = makeTexture();
    glBindTexture(GL_TEXTURE_2D, e.gl.get());
    // A picture drawn by nearest pixel has no smaller levels: saying so before the upload keeps
    // a driver from setting room aside for them.
    if (t.filter() == engine::TextureFilter::Point) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rgba8 is four bytes in r, g, b, a order, rows bottom first: what GL expects.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    applySampling(e, t);
}

void GlTextureCache::makeMipmaps(Entry& e, const engine::Texture& t) {
    e.mipmapped = true;
    if (!halvesEvenly(t.width(), t.height()) || !t.holdsPixels()) {
        // Odd sides need a wider filter than 2x2 blocks: the driver's own; so does a texture
        // whose pixels went after an upload without mipmaps (filtered by nearest pixel then).
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    // Made here rather than by glGenerateMipmap, which on a software renderer compiles (and
    // keeps) shaders of its own for the copies; the filter is the one the driver uses there.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    MipLevel level{t.width(), t.height(), {}};
    static_assert(sizeof(engine::Rgba8) == 4);
    std::span<const std::uint8_t> above(reinterpret_cast<const std::uint8_t*>(t.pixels().data()), t.pixels().size() * 4);
    for (int n = 1; level.width > 1 || level.height > 1; ++n) {
        level = halfLevel(level.width, level.height, above);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.rgba.data());
        above = level.rgba;
    }
}

void GlTextureCache::applySampling(Entry& e, const engine::Texture& t) {
    e.wrap = t.wrap();
    e.filter = t.filter();
    glBindTexture(GL_TEXTURE_2D, e.gl.get());
    const GLint wrap = t.wrap() == engine::TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t.filter() == engine::TextureFilter::Point) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    } else {
        if (!e.mipmapped) makeMipmaps(e, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (maxAnisotropy_ > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy_);
    }
}

void GlTextureCache::sweep() {
    std::erase_if(entries_, [](const auto& kv) { return kv.second.source.expired(); });
}

}  // namespace backends::sdl
