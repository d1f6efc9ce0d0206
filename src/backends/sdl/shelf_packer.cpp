// The shelf rule: the first shelf that is tall enough, wastes at most a quarter of its height
// and has room left; otherwise a new shelf below the last.
#include "backends/sdl/shelf_packer.h"

namespace backends::sdl {

void ShelfPacker::reset(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    top_ = 0;
    shelves_.clear();
}

std::optional<PackedSpot> ShelfPacker::place(int width, int height) {
    if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
    for (Shelf& s : shelves_) {
        if (height > s.height || height * 4 < s.height * 3 || s.used + width > width_) continue;
        const PackedSpot spot{s.used, s.y};
        s.used += width;
        return spot;
    }
    if (top_ + height > height_) return std::nullopt;
    shelves_.push_back({top_, height, width});
    const PackedSpot spot{0, top_};
    top_ += height;
    return spot;
}

}  // namespace backends::sdl
