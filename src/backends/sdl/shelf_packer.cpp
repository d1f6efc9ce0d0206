// The shelf rule: the first shelf in use that is tall enough, wastes at most a quarter of its
// height and has a free stretch wide enough; else the top of the first empty band tall enough;
// else a new shelf below the last; and when the rows are all taken, any shelf in use tall enough.
#include "backends/sdl/shelf_packer.h"

#include <algorithm>

namespace backends::sdl {

void ShelfPacker::reset(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    top_ = 0;
    shelves_.clear();
}

std::optional<PackedSpot> ShelfPacker::place(int width, int height) {
    if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
    if (auto spot = besideOthers(width, height, true)) return spot;
    // An empty band of rows tall enough: a shelf of this height at its top, the rest stays empty.
    for (std::size_t i = 0; i < shelves_.size(); ++i) {
        if (shelves_[i].placed != 0 || shelves_[i].height < height) continue;
        const int rest = shelves_[i].height - height;
        occupy(shelves_[i], height, width);
        if (rest > 0)
            shelves_.insert(shelves_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            Shelf{shelves_[i].y + height, rest, 0, {{0, width_}}});
        return PackedSpot{0, shelves_[i].y};
    }
    if (top_ + height > height_) return besideOthers(width, height, false);
    shelves_.push_back(Shelf{top_, height, 0, {}});
    occupy(shelves_.back(), height, width);
    top_ += height;
    return PackedSpot{0, shelves_.back().y};
}

std::optional<PackedSpot> ShelfPacker::besideOthers(int width, int height, bool snug) {
    for (Shelf& s : shelves_) {
        if (s.placed == 0 || height > s.height || (snug && height * 4 < s.height * 3)) continue;
        for (auto span = s.free.begin(); span != s.free.end(); ++span) {
            if (span->width < width) continue;
            const PackedSpot spot{span->x, s.y};
            span->x += width;
            span->width -= width;
            if (span->width == 0) s.free.erase(span);
            ++s.placed;
            return spot;
        }
    }
    return std::nullopt;
}

void ShelfPacker::occupy(Shelf& s, int height, int width) {
    s.height = height;
    s.placed = 1;
    s.free.clear();
    if (width < width_) s.free.push_back({width, width_ - width});
}

void ShelfPacker::release(PackedSpot spot, int width) {
    const auto s = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& t) { return t.y == spot.y; });
    if (s == shelves_.end() || s->placed == 0 || width <= 0 || spot.x < 0 || spot.x + width > width_) return;
    const auto after = std::find_if(s->free.begin(), s->free.end(), [&](const Span& f) { return f.x > spot.x; });
    // Not over a free stretch already (a second release of one spot).
    if (after != s->free.begin() && std::prev(after)->x + std::prev(after)->width > spot.x) return;
    if (after != s->free.end() && spot.x + width > after->x) return;
    auto it = s->free.insert(after, Span{spot.x, width});
    if (auto next = std::next(it); next != s->free.end() && it->x + it->width == next->x) {
        it->width += next->width;
        s->free.erase(next);
    }
    if (it != s->free.begin()) {
        auto prev = std::prev(it);
        if (prev->x + prev->width == it->x) {
            prev->width += it->width;
            s->free.erase(it);
        }
    }
    if (--s->placed > 0) return;
    // An empty shelf joins the empty bands beside it; empty rows at the bottom go back.
    auto i = s;
    if (auto next = std::next(i); next != shelves_.end() && next->placed == 0) {
        i->height += next->height;
        shelves_.erase(next);
    }
    if (i != shelves_.begin() && std::prev(i)->placed == 0) {
        std::prev(i)->height += i->height;
        i = std::prev(shelves_.erase(i));
    }
    if (std::next(i) == shelves_.end()) {
        top_ = i->y;
        shelves_.erase(i);
    }
}

}  // namespace backends::sdl
