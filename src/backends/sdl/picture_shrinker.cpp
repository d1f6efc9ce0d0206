// The row-by-row box filter for decoded pictures.
#include "backends/sdl/picture_shrinker.h"

#include <algorithm>

namespace backends::sdl {

namespace {
// The result index a source index falls in when `from` positions shrink to `to`.
int bucket(long long index, long long from, long long to) { return static_cast<int>(index * to / from); }
}  // namespace

// Clamping the result to the source gives each result column at least one source column, so no
// weight is zero when flushBand() divides. The clamped sizes are declared before the vectors and
// so are ready to size them.
PictureShrinker::PictureShrinker(int width, int height, int outWidth, int outHeight, bool opaque)
    : width_(width), height_(height), outWidth_(std::clamp(outWidth, 1, width)),
      outHeight_(std::clamp(outHeight, 1, height)), opaque_(opaque), column_(static_cast<std::size_t>(width)),
      columnWeight_(static_cast<std::size_t>(outWidth_), 0), sums_(static_cast<std::size_t>(outWidth_) * 4, 0) {
    for (int x = 0; x < width_; ++x) {
        // Shrinking 5 columns to 2 maps them to 0, 0, 0, 1, 1, with weights 3 and 2.
        column_[static_cast<std::size_t>(x)] = bucket(x, width_, outWidth_);
        ++columnWeight_[static_cast<std::size_t>(column_[static_cast<std::size_t>(x)])];
    }
    out_.width = outWidth_;
    out_.height = outHeight_;
    const std::size_t count = static_cast<std::size_t>(outWidth_) * static_cast<std::size_t>(outHeight_);
    if (opaque_)
        out_.rgb.reserve(count * 3);
    else
        out_.pixels.reserve(count);
}

void PictureShrinker::addRow(const std::uint8_t* row, int channels) {
    if (complete()) return;
    // The result is no taller than the source, so the band moves on by at most one per row and no
    // result row is skipped.
    const int band = bucket(rowsIn_, height_, outHeight_);
    if (band != band_) {
        flushBand();
        band_ = band;
    }
    for (int x = 0; x < width_; ++x) {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
        std::uint64_t* s = &sums_[static_cast<std::size_t>(column_[static_cast<std::size_t>(x)]) * 4];
        s[0] += p[0];
        s[1] += p[1];
        s[2] += p[2];
        // A row without alpha counts as fully opaque.
        s[3] += channels == 4 ? p[3] : 255;
    }
    ++rowsInBand_;
    // No later row will start a new band after the last one, so it is flushed here.
    if (++rowsIn_ == height_) flushBand();
}

void PictureShrinker::flushBand() {
    if (rowsInBand_ == 0) return;
    for (int x = 0; x < outWidth_; ++x) {
        // The number of source pixels summed: 3 columns by 2 rows weigh 6, and a sum of 10 then
        // gives (10 + 3) / 6 = 2.
        const std::uint64_t weight =
            static_cast<std::uint64_t>(columnWeight_[static_cast<std::size_t>(x)]) * static_cast<std::uint64_t>(rowsInBand_);
        std::uint64_t* s = &sums_[static_cast<std::size_t>(x) * 4];
        // Rounded to the nearest value, so that one colour stays exactly that colour.
        auto average = [weight](std::uint64_t sum) { return static_cast<std::uint8_t>((sum + weight / 2) / weight); };
        if (opaque_)
            out_.rgb.insert(out_.rgb.end(), {average(s[0]), average(s[1]), average(s[2])});
        else
            out_.pixels.push_back({average(s[0]), average(s[1]), average(s[2]), average(s[3])});
        // Cleared for the next band, which adds into the same sums.
        s[0] = s[1] = s[2] = s[3] = 0;
    }
    rowsInBand_ = 0;
}

engine::DecodedImage PictureShrinker::take() { return std::move(out_); }

}  // namespace backends::sdl
