// Places rectangles in a larger one, row by row: each shelf is as tall as the first rectangle
// put on it and takes others of about that height beside it. A rectangle given back frees its
// stretch of its shelf; a shelf left empty becomes a band of free rows again, joined with the
// empty ones beside it, so that rows go to whatever height is asked for next.
#pragma once

#include <optional>
#include <vector>

namespace backends::sdl {

/// Where a placed rectangle's top-left corner is.
struct PackedSpot {
    int x = 0;
    int y = 0;
};

class ShelfPacker {
public:
    /// An empty area of `width` × `height`.
    explicit ShelfPacker(int width = 0, int height = 0) { reset(width, height); }

    /// A spot for a `width` × `height` rectangle that overlaps no other placed one; nothing
    /// when there is no room (or the size is not positive).
    std::optional<PackedSpot> place(int width, int height);
    /// Gives back the rectangle of `width` placed at `spot` (ignored when nothing is placed there).
    void release(PackedSpot spot, int width);
    /// Empties the area and gives it a new size.
    void reset(int width, int height);
    /// Rows from the top taken by shelves so far.
    int usedHeight() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Span {
        int x, width;
    };
    struct Shelf {
        int y, height;
        int placed;  // rectangles on it; 0 for a band of free rows
        std::vector<Span> free;  // sorted by x, never touching
    };
    /// A free stretch on a shelf in use at least `height` tall (and, when `snug`, wasting at
    /// most a quarter of it).
    std::optional<PackedSpot> besideOthers(int width, int height, bool snug);
    /// Makes `s` a shelf of `height` holding one rectangle of `width` at its left.
    void occupy(Shelf& s, int height, int width);
    int width_ = 0, height_ = 0, top_ = 0;
    std::vector<Shelf> shelves_;  // by y; an empty one is a band of free rows
};

}  // namespace backends::sdl
