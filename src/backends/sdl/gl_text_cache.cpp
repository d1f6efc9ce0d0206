// Text textures by content, size, wrap width, alignment and the height they are fitted into.
#include "backends/sdl/gl_text_cache.h"

#include "backends/sdl/gl_texture_cache.h"

#include <algorithm>

namespace backends::sdl {

namespace {
constexpr std::uint64_t kKeepFrames = 3;
}

const GlText* GlTextCache::get(const std::string& text, int pixelSize, int wrapWidth, LineAlign align, int fitHeight) {
    if (text.empty()) return nullptr;
    if (maxSize_ == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
    auto [it, added] = entries_.try_emplace(Key{text, pixelSize, wrapWidth, align, fitHeight});
    Entry& e = it->second;
    e.lastUsed = frame_;
    if (added) {
        std::optional<TextImage> image = rasterizer_.render(text, pixelSize, wrapWidth, align);
        // Fitting is done once per text and box: only the size that fits becomes a texture.
        const auto overflows = [&] {
            return fitHeight > 0 && image && (image->height > fitHeight || (wrapWidth > 0 && image->width > wrapWidth));
        };
        for (int size = pixelSize; overflows() && size > TextRasterizer::kMinPixels;) {
            size = std::max(TextRasterizer::kMinPixels, std::min(size - 1, size * 9 / 10));
            image = rasterizer_.render(text, size, wrapWidth, align);
        }
        if (!image || image->width <= 0 || image->height <= 0 || image->width > maxSize_ || image->height > maxSize_) {
            e.empty = true;
        } else {
            e.text.texture = uploadRgba(image->width, image->height, image->rgba.data());
            e.text.width = image->width;
            e.text.height = image->height;
        }
    }
    return e.empty ? nullptr : &e.text;
}

void GlTextCache::endFrame() {
    ++frame_;
    std::erase_if(entries_, [this](const auto& kv) { return frame_ - kv.second.lastUsed > kKeepFrames; });
}

}  // namespace backends::sdl
