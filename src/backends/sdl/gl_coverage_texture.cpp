// Coverage textures: one channel read as the alpha of white where the GPU swizzles, RGBA where
// it cannot.
#include "backends/sdl/gl_coverage_texture.h"

namespace backends::sdl {

namespace {
constexpr GLenum kFormat = kCoverageBytes == 1 ? GL_RED : GL_RGBA;
constexpr GLint kInternalFormat = kCoverageBytes == 1 ? GL_R8 : GL_RGBA8;
}  // namespace

GlTexture uploadCoverage(int width, int height, const void* texels) {
    GlTexture t = makeClampedLinearTexture();
    if constexpr (kCoverageBytes == 1) {
        // One channel at a time: OpenGL ES 3.0 has no four-at-once form.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, kInternalFormat, width, height, 0, kFormat, GL_UNSIGNED_BYTE, texels);
    return t;
}

GlTexture uploadCoverageFromRgba(int width, int height, std::span<const std::uint8_t> rgba) {
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Four bytes a texel are the image as it is; one byte needs its alpha picked out first.
    if constexpr (kCoverageBytes == 4) {
        return uploadCoverage(width, height, rgba.data());
    } else {
        std::vector<std::uint8_t> coverage;
        coverage.reserve(texels);
        appendCoverage(rgba, texels, coverage);
        return uploadCoverage(width, height, coverage.data());
    }
}

void uploadCoverageRect(int x, int y, int width, int height, const void* texels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, kFormat, GL_UNSIGNED_BYTE, texels);
}

void appendCoverage(std::span<const std::uint8_t> rgba, std::size_t texels, std::vector<std::uint8_t>& out) {
    if constexpr (kCoverageBytes == 4) {
        out.insert(out.end(), rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(texels * 4));
    } else {
        for (std::size_t i = 0; i < texels; ++i) out.push_back(rgba[i * 4 + 3]);
    }
}

}  // namespace backends::sdl
