// Text textures by content, size, wrap width, alignment and the height they are fitted into;
// the atlas they share, and its rebuilding between frames.
#include "backends/sdl/gl_text_cache.h"

#include "backends/sdl/gl_coverage_texture.h"

#include <algorithm>
#include <vector>

namespace backends::sdl {

namespace {
constexpr std::uint64_t kKeepFrames = 3;
// The atlas's sides: off powers of two like the texts' own textures, because a software
// renderer compiles a shader variant per power-of-two-ness of the bound texture and the UI
// draws texts beside the white texture. It starts small and grows by half when a rebuild finds
// the kept texts filling more than three quarters of it.
constexpr int kFirstSide = 384;
constexpr int kLargestSide = 1152;
// A text larger than this (with its border) keeps a texture of its own: a few long wrapped
// texts would otherwise take most of the atlas.
constexpr int kWidestInAtlas = 768, kTallestInAtlas = 256;
bool belongsInAtlas(const GlText& t) { return t.width + 2 <= kWidestInAtlas && t.height + 2 <= kTallestInAtlas; }
// Texts drawn from their own textures for want of room, above which the atlas is rebuilt.
constexpr std::size_t kWaitingBeforeRebuild = 4;
}  // namespace

const GlText* GlTextCache::get(const std::string& text, int pixelSize, int wrapWidth, LineAlign align, int fitHeight) {
    if (text.empty()) return nullptr;
    if (maxSize_ == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
    auto [it, added] = entries_.try_emplace(Key{text, pixelSize, wrapWidth, align, fitHeight});
    Entry& e = it->second;
    e.lastUsed = frame_;
    if (added) {
        int size = pixelSize;
        std::optional<TextImage> image = rasterizer_.render(text, size, wrapWidth, align);
        // Fitting is done once per text and box: only the size that fits becomes a texture.
        const auto overflows = [&] {
            return fitHeight > 0 && image && (image->height > fitHeight || (wrapWidth > 0 && image->width > wrapWidth));
        };
        while (overflows() && size > TextRasterizer::kMinPixels) {
            size = std::max(TextRasterizer::kMinPixels, std::min(size - 1, size * 9 / 10));
            image = rasterizer_.render(text, size, wrapWidth, align);
        }
        if (!image || image->width <= 0 || image->height <= 0 || image->width > maxSize_ || image->height > maxSize_) {
            e.empty = true;
        } else {
            e.drawnPixels = size;
            e.text.width = image->width;
            e.text.height = image->height;
            place(e, *image);
        }
    }
    return e.empty ? nullptr : &e.text;
}

void GlTextCache::place(Entry& e, const TextImage& image) {
    if (shareAtlas_ && belongsInAtlas(e.text)) {
        if (!atlas_.texture()) atlas_.reset(std::min(kFirstSide, static_cast<int>(maxSize_)));
        if (const std::optional<GlTextAtlas::Placed> placed = atlas_.add(image)) {
            e.own.reset();
            e.spot = placed->spot;
            e.text.texture = atlas_.texture();
            e.text.uv = placed->uv;
            return;
        }
        // Full: it draws from its own texture until it goes or the atlas is rebuilt.
    }
    e.spot.reset();
    if (!e.own) e.own = uploadCoverageFromRgba(image.width, image.height, image.rgba);
    e.text.texture = e.own.get();
    e.text.uv = {};
}

void GlTextCache::endFrame() {
    ++frame_;
    std::size_t waiting = 0;  // texts made while the atlas was full, each a draw of its own
    std::erase_if(entries_, [&](const auto& kv) {
        if (frame_ - kv.second.lastUsed <= kKeepFrames) {
            waiting += kv.second.own && shareAtlas_ && belongsInAtlas(kv.second.text) ? 1 : 0;
            return false;
        }
        // Its room in the atlas goes to the next texts.
        if (kv.second.spot) atlas_.remove(*kv.second.spot, kv.second.text.width);
        return true;
    });
    // A few wait for room to come free as other texts go (labels drawn at a new size as they
    // come closer leave their old size soon); more, and the atlas is rebuilt with them all.
    if (waiting >= kWaitingBeforeRebuild) rebuildAtlas();
}

void GlTextCache::rebuildAtlas() {
    std::vector<std::pair<const Key*, Entry*>> kept;
    for (auto& [key, e] : entries_)
        if (!e.empty) kept.emplace_back(&key, &e);
    // Tallest first packs the shelves tighter.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return a.second->text.height > b.second->text.height; });
    int side = std::max(atlas_.side(), std::min(kFirstSide, static_cast<int>(maxSize_)));
    const int largest = std::min(kLargestSide, static_cast<int>(maxSize_));
    // The side the kept texts fit into with a quarter to spare, found on the packer alone.
    for (;; side = std::min(largest, side * 3 / 2)) {
        ShelfPacker trial(side, side);
        bool all = true;
        for (const auto& [key, e] : kept)
            if (belongsInAtlas(e->text))
                all = all && trial.place(e->text.width + 2, e->text.height + 2).has_value();
        if ((all && trial.usedHeight() * 4 <= side * 3) || side >= largest) break;
    }
    atlas_.reset(side);
    // The pixels are drawn again rather than kept: the rasterizer gives the same pixels for
    // the same text and size, and the atlas is rebuilt seldom.
    std::vector<Key> redo;
    for (const auto& [key, e] : kept) {
        const std::optional<TextImage> image =
            rasterizer_.render(std::get<0>(*key), e->drawnPixels, std::get<2>(*key), std::get<3>(*key));
        e->spot.reset();
        if (!image || image->width != e->text.width || image->height != e->text.height) {
            // Not with a font that drew it before; the text is made anew when next asked for.
            redo.push_back(*key);
            continue;
        }
        place(*e, *image);
    }
    for (const Key& key : redo) entries_.erase(key);
}

std::size_t GlTextCache::ownTextures() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& kv) { return static_cast<bool>(kv.second.own); }));
}

}  // namespace backends::sdl
