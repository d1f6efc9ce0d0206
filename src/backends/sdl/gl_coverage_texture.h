// Textures of texts. The rasterizer's letters are white, their coverage in alpha, so one byte a
// texel holds all of a text where the GPU can read that byte as the alpha of white (texture
// swizzle: desktop OpenGL 3.3 and OpenGL ES 3.0); WebGL 2 has no swizzle, so there texts stay
// four bytes a texel. Either way a text samples as white with its coverage, as before.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "backends/sdl/gl_handles.h"

namespace backends::sdl {

#ifdef __EMSCRIPTEN__
inline constexpr int kCoverageBytes = 4;
#else
inline constexpr int kCoverageBytes = 1;
#endif

/// A filtered, edge-clamped `width` × `height` texture of coverage texels (kCoverageBytes each,
/// rows tightly packed), read as white with that coverage; `texels` may be null (left empty).
GlTexture uploadCoverage(int width, int height, const void* texels);
/// uploadCoverage of a `width` × `height` RGBA image of white letters.
GlTexture uploadCoverageFromRgba(int width, int height, std::span<const std::uint8_t> rgba);
/// Writes texels [x, x + width) × [y, y + height) of the bound coverage texture.
void uploadCoverageRect(int x, int y, int width, int height, const void* texels);
/// Appends `texels` RGBA texels of white letters to `out` as coverage texels.
void appendCoverage(std::span<const std::uint8_t> rgba, std::size_t texels, std::vector<std::uint8_t>& out);

}  // namespace backends::sdl
