// Placing a text in the atlas: its coverage with a one-texel border of its edge, copied in with
// one upload.
#include "backends/sdl/gl_text_atlas.h"

#include <algorithm>
#include <span>

#include "backends/sdl/gl_coverage_texture.h"

namespace backends::sdl {

void GlTextAtlas::reset(int side) {
    // Filtered and clamped as a text's own texture; what lies between the texts is never read.
    // The old texture goes before the new one is made, so the two are never held at once.
    if (!texture_ || side != packer_.width()) {
        texture_.reset();
        texture_ = uploadCoverage(side, side, nullptr);
    }
    packer_.reset(side, side);
}

std::optional<GlTextAtlas::Placed> GlTextAtlas::add(const TextImage& image) {
    const int w = image.width, h = image.height;
    if (!texture_ || w <= 0 || h <= 0 || image.rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
        return std::nullopt;
    const std::optional<PackedSpot> spot = packer_.place(w + 2, h + 2);
    if (!spot) return std::nullopt;
    // The border: each row's first and last texel once more beside it, the first and last
    // rows once more above and below.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    padded_.clear();
    for (int y = 0; y < h + 2; ++y) {
        const int from = std::clamp(y - 1, 0, h - 1);
        const std::span<const std::uint8_t> src(image.rgba.data() + static_cast<std::size_t>(from) * row, row);
        appendCoverage(src, 1, padded_);
        appendCoverage(src, static_cast<std::size_t>(w), padded_);
        appendCoverage(src.subspan(row - 4), 1, padded_);
    }
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    uploadCoverageRect(spot->x, spot->y, w + 2, h + 2, padded_.data());
    const float side = static_cast<float>(packer_.width());
    return Placed{UvRect{static_cast<float>(spot->x + 1) / side, static_cast<float>(spot->y + 1) / side,
                         static_cast<float>(spot->x + 1 + w) / side, static_cast<float>(spot->y + 1 + h) / side},
                  *spot};
}

}  // namespace backends::sdl
