// Places rectangles in a larger one, row by row: each shelf is as tall as the first rectangle
// put on it and takes others of about that height beside it. Space is given back only all at
// once (reset), which suits pictures that are made again whenever the whole is rebuilt.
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

    /// A spot for a `width` × `height` rectangle that overlaps no earlier one; nothing when
    /// there is no room left (or the size is not positive).
    std::optional<PackedSpot> place(int width, int height);
    /// Empties the area and gives it a new size.
    void reset(int width, int height);
    /// Rows from the top taken by shelves so far.
    int usedHeight() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Shelf {
        int y, height, used;
    };
    int width_ = 0, height_ = 0, top_ = 0;
    std::vector<Shelf> shelves_;
};

}  // namespace backends::sdl
