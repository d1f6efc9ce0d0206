// A 2x2 box filter for mipmap levels.
#include "backends/sdl/mip_chain.h"

#include <algorithm>
#include <cassert>

namespace backends::sdl {

namespace {
// A side of 1 passes because halfLevel keeps it at 1; an odd side above 1 would leave its last
// texel without a partner.
bool evenOrOne(int side) { return side == 1 || side % 2 == 0; }
}  // namespace

bool halvesEvenly(int width, int height) {
    if (width < 1 || height < 1) return false;
    // The loop checks each size before halving it and ends at 1x1. 8x2 goes on to 4x1 and 2x1 and
    // passes; 6x4 fails at 3x2.
    for (int w = width, h = height; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2))
        if (!evenOrOne(w) || !evenOrOne(h)) return false;
    return true;
}

MipLevel halfLevel(int width, int height, std::span<const std::uint8_t> rgba) {
    assert(evenOrOne(width) && evenOrOne(height));
    assert(rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    MipLevel out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    const auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)]);
    };
    // A side of 1 stays 1: its one texel stands for both of the pair.
    const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
    std::uint8_t* o = out.rgba.data();
    for (int y = 0; y < out.height; ++y) {
        // A halved side steps two source rows per output row. With a height of 1, dy is 0, so both
        // rows of the block are row 0.
        const int y0 = y * (dy + 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * (dx + 1);
            for (int c = 0; c < 4; ++c) {
                // Each + 1 rounds a half up. Values 0, 1 over 0, 0 give top 1, bottom 0 and a
                // result of 1, though their plain mean is 0.25.
                const unsigned top = (at(x0, y0, c) + at(x0 + dx, y0, c) + 1) / 2;
                const unsigned bottom = (at(x0, y0 + dy, c) + at(x0 + dx, y0 + dy, c) + 1) / 2;
                *o++ = static_cast<std::uint8_t>((top + bottom + 1) / 2);
            }
        }
    }
    return out;
}

}  // namespace backends::sdl
