// A framebuffer of our own (colour and depth) to draw into without showing it: screenshots and
// the picture tests. Reading it back gives the rows from the top, as image files store them.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/sdl/gl_handles.h"

namespace backends::sdl {

class OffscreenTarget {
public:
    /// Largest side accepted.
    static constexpr int kMaxSide = 8192;
    /// Makes a `width` × `height` target; throws std::runtime_error for a size out of range or
    /// a framebuffer the driver cannot complete.
    OffscreenTarget(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Makes it the target of the next draws.
    void bind() const;
    /// The pixels drawn, RGBA, top row first.
    std::vector<std::uint8_t> readRgba() const;

private:
    int width_, height_;
    GlFramebuffer framebuffer_;
    GlRenderbuffer color_;
    GlRenderbuffer depth_;
};

/// The pixels of the bound read framebuffer (`width` × `height` from the bottom-left), RGBA, top
/// row first.
std::vector<std::uint8_t> readFramebufferRgba(int width, int height);

}  // namespace backends::sdl
