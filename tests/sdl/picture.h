// A drawn picture read back from the GPU, and the measures the picture tests make on it:
// pixels of a colour inside a rectangle, widths of a silhouette, how many colours there are.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "engine_api/math.h"

namespace sdltest {

/// One pixel as read back.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
    /// True when every channel is within `tolerance` of `c` (components 0..1).
    bool near(engine::Color c, int tolerance = 12) const {
        return std::abs(r - static_cast<int>(c.r * 255 + 0.5f)) <= tolerance &&
               std::abs(g - static_cast<int>(c.g * 255 + 0.5f)) <= tolerance &&
               std::abs(b - static_cast<int>(c.b * 255 + 0.5f)) <= tolerance;
    }
};

/// RGBA pixels, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Pixel at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    /// Pixels in [x0, x1) × [y0, y1) (clipped to the picture) for which `test` holds.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const Pixel&)>& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                if (test(at(x, y))) ++n;
        return n;
    }
    int count(const std::function<bool(const Pixel&)>& test) const { return count(0, 0, width, height, test); }
    /// The widest run, over the rows [y0, y1), between the first and last pixel passing `test`.
    int widestSpan(int y0, int y1, const std::function<bool(const Pixel&)>& test) const {
        int widest = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < width; ++x)
                if (test(at(x, y))) {
                    if (first < 0) first = x;
                    last = x;
                }
            if (first >= 0) widest = std::max(widest, last - first + 1);
        }
        return widest;
    }
    /// Distinct colours, each channel reduced to 5 bits.
    std::size_t colourCount() const {
        std::set<int> seen;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            seen.insert((rgba[i] >> 3) << 10 | (rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3));
        return seen.size();
    }
    /// Mean x and y of the pixels passing `test`; (−1, −1) when none does.
    engine::Vec2 centroid(const std::function<bool(const Pixel&)>& test) const {
        double sx = 0, sy = 0;
        long n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (test(at(x, y))) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        if (n == 0) return {-1, -1};
        return {static_cast<float>(sx / static_cast<double>(n)), static_cast<float>(sy / static_cast<double>(n))};
    }
};

/// A test that a pixel is near a colour.
inline std::function<bool(const Pixel&)> isColour(engine::Color c, int tolerance = 12) {
    return [c, tolerance](const Pixel& p) { return p.near(c, tolerance); };
}

/// A pixel that is clearly red: red well above green and blue.
inline bool reddish(const Pixel& p) { return p.r > 90 && p.r > p.g * 2 && p.r > p.b * 2; }

}  // namespace sdltest
