// PNG through libpng, one row at a time into the row shrinker, so that a large plain picture
// takes one row of memory besides its result; an interlaced one (whose rows come in seven
// passes) is held whole, which the header check keeps small. Damaged or cut-short data fails.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <png.h>

#include "backends/sdl/picture_file_decoder.h"
#include "backends/sdl/picture_shrinker.h"

namespace backends::sdl {

namespace {

// Ancillary chunks (text, profiles) may not make the codec allocate more than this.
constexpr png_alloc_size_t kChunkMemory = 1u << 20;

// What the decode works on; it lives in the caller's frame, so that nothing with a destructor
// is skipped when the codec jumps back on failure.
struct PngDecoding {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t offset = 0;
    char message[200] = {};
    std::vector<std::uint8_t> rows;  // one row, or every row of an interlaced picture
    std::optional<PictureShrinker> shrinker;
};

void onError(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecoding*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about ancillary data (a colour profile, a text chunk) the picture does not need.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep into, png_size_t count) {
    auto* d = static_cast<PngDecoding*>(png_get_io_ptr(png));
    if (count > d->length - d->offset) png_error(png, "the PNG data ends early");
    std::memcpy(into, d->data + d->offset, count);
    d->offset += count;
}

bool run(PngDecoding* d, int width, int height, engine::PictureFit size) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, onError, onWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, d, readBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height));
    png_set_chunk_malloc_max(png, kChunkMemory);
    png_read_info(png, info);
    if (static_cast<int>(png_get_image_width(png, info)) != width ||
        static_cast<int>(png_get_image_height(png, info)) != height)
        png_error(png, "the image header changed");
    // Whatever the file holds, rows come out as 8-bit RGBA.
    const png_byte type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row layout");

    d->shrinker.emplace(width, height, size.maxWidth, size.maxHeight);
    if (passes == 1) {
        d->rows.resize(rowBytes);
        for (int y = 0; y < height; ++y) {
            png_read_row(png, d->rows.data(), nullptr);
            d->shrinker->addRow(d->rows.data(), 4);
        }
    } else {
        d->rows.resize(rowBytes * static_cast<std::size_t>(height));
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < height; ++y) png_read_row(png, d->rows.data() + rowBytes * static_cast<std::size_t>(y), nullptr);
        for (int y = 0; y < height; ++y) d->shrinker->addRow(d->rows.data() + rowBytes * static_cast<std::size_t>(y), 4);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return d->shrinker->complete();
}

}  // namespace

bool decodePng(std::span<const std::uint8_t> bytes, const ImageHeader& header, engine::PictureFit size,
               engine::DecodedImage& out, std::string& error) {
    PngDecoding decoding;
    decoding.data = bytes.data();
    decoding.length = bytes.size();
    if (!run(&decoding, header.width, header.height, size)) {
        error = decoding.message[0] ? decoding.message : "the PNG codec could not start";
        return false;
    }
    out = decoding.shrinker->take();
    return true;
}

}  // namespace backends::sdl
