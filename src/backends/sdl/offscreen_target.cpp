// Offscreen framebuffer set-up and read-back.
#include "backends/sdl/offscreen_target.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace backends::sdl {

// The GL objects are made in the initialiser list, before the size is checked, so a GL context
// must be current even for a size that is then refused.
OffscreenTarget::OffscreenTarget(int width, int height)
    : width_(width), height_(height), framebuffer_(makeFramebuffer()), color_(makeRenderbuffer()),
      depth_(makeRenderbuffer()) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::runtime_error("picture size " + std::to_string(width) + "x" + std::to_string(height) +
                                 " is out of range (1 to " + std::to_string(kMaxSide) + " on each side)");
    glBindRenderbuffer(GL_RENDERBUFFER, color_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.get());
    // The check looks at the bound framebuffer, so it comes before the unbinding. Unbinding before
    // the throw keeps an incomplete framebuffer from staying bound.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the offscreen framebuffer is incomplete (status " + std::to_string(status) + ")");
}

void OffscreenTarget::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get()); }

std::vector<std::uint8_t> OffscreenTarget::readRgba() const {
    // This leaves framebuffer 0 bound afterwards, whatever was bound before; call bind() again to
    // go on drawing here.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    std::vector<std::uint8_t> pixels = readFramebufferRgba(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

std::vector<std::uint8_t> readFramebufferRgba(int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    // Rows are packed without padding, as the row size above assumes; an alignment of 8 would pad
    // rows of an odd width. The setting stays changed after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // OpenGL returns the bottom row first, so the rows are copied in reverse: with a height of 3,
    // output row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(topDown.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
    return topDown;
}

}  // namespace backends::sdl
