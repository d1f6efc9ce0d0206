// The smaller pictures of a texture's mipmap chain, made on the CPU by a 2x2 box filter, so the
// driver need not compile shaders of its own to make them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace backends::sdl {

/// One level of a mipmap chain: RGBA8 pixels, rows in the order of the level above.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// True when every level down to 1x1 halves each side that is above 1 exactly (power-of-two
/// sides, or one side of 1): only then is each texel the mean of a 2x2 (or 2x1) block.
bool halvesEvenly(int width, int height);

/// The level below a `width` x `height` RGBA8 level (sides must halve evenly, see above): each
/// channel is the rounded mean of each horizontal pair, then of those two results vertically,
/// the order and rounding a linearly filtered half-size copy gives.
MipLevel halfLevel(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace backends::sdl
