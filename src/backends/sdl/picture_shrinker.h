// Shrinks a picture row by row as a codec hands its rows over, so that a large file never has
// to be held whole: each result pixel is the average of the file's pixels that fall in it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/image_decoder.h"

namespace backends::sdl {

class PictureShrinker {
public:
    /// From `width` × `height` rows to `outWidth` × `outHeight` (each side at most the source's).
    /// An `opaque` result is handed back as RGB bytes (`DecodedImage::rgb`), its opacity dropped.
    PictureShrinker(int width, int height, int outWidth, int outHeight, bool opaque = false);

    /// Adds the next row of the source: `width` pixels of `channels` bytes each (RGB or RGBA).
    void addRow(const std::uint8_t* row, int channels);
    /// True once every source row has been added.
    bool complete() const { return rowsIn_ == height_; }
    /// The result, top row first; call once, when complete.
    engine::DecodedImage take();

private:
    void flushBand();
    int width_, height_, outWidth_, outHeight_;
    bool opaque_;
    int rowsIn_ = 0;
    int band_ = 0;          // the result row the rows being added fall in
    int rowsInBand_ = 0;
    std::vector<int> column_;         // result column of each source column
    std::vector<int> columnWeight_;   // source columns in each result column
    std::vector<std::uint64_t> sums_;  // per result pixel of the band: r, g, b, a
    engine::DecodedImage out_;
};

}  // namespace backends::sdl
