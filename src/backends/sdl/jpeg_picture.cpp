// JPEG through libjpeg-turbo: the codec's own scaling (M/8) brings the picture close to its
// fit before the row shrinker averages it down the rest of the way, so a large picture is never
// decoded at full size. Every warning of the codec (a file cut short, corrupt data) fails the
// decode: a damaged download is a failed download, never a picture with a grey half.
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include <jpeglib.h>

#include "backends/sdl/picture_file_decoder.h"
#include "backends/sdl/picture_shrinker.h"

namespace backends::sdl {

namespace {

// The memory the codec may take for a picture it holds whole (progressive or multi-scan):
// enough for the largest such picture the header check lets through, and no more.
constexpr long kCodecMemory = 48L << 20;

struct JpegFailure {
    jpeg_error_mgr manager;  // first: the library sees this struct as its error manager
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stop(j_common_ptr codec) {
    auto* failure = reinterpret_cast<JpegFailure*>(codec->err);
    (*codec->err->format_message)(codec, failure->message);
    std::longjmp(failure->jump, 1);
}

void onMessage(j_common_ptr codec, int level) {
    if (level < 0) stop(codec);  // a warning: data the codec had to guess around
}

// What the decode works on; it lives in the caller's frame, so that nothing with a destructor
// is skipped when the codec jumps back on failure.
struct JpegDecoding {
    jpeg_decompress_struct codec{};
    JpegFailure failure{};
    std::vector<std::uint8_t> row;
    std::optional<PictureShrinker> shrinker;
};

// The smallest M of M/8 that keeps both sides at least as large as the result.
unsigned scaleFor(int width, int height, engine::PictureFit size) {
    for (unsigned m = 1; m < 8; ++m) {
        const long long w = (static_cast<long long>(width) * m + 7) / 8, h = (static_cast<long long>(height) * m + 7) / 8;
        if (w >= size.maxWidth && h >= size.maxHeight) return m;
    }
    return 8;
}

bool run(JpegDecoding* d, const std::uint8_t* data, unsigned long length, int width, int height,
         engine::PictureFit size) {
    d->codec.err = jpeg_std_error(&d->failure.manager);
    d->failure.manager.error_exit = stop;
    d->failure.manager.emit_message = onMessage;
    if (setjmp(d->failure.jump)) {
        jpeg_destroy_decompress(&d->codec);
        return false;
    }
    jpeg_create_decompress(&d->codec);
    d->codec.mem->max_memory_to_use = kCodecMemory;
    jpeg_mem_src(&d->codec, data, length);
    jpeg_read_header(&d->codec, TRUE);
    if (static_cast<int>(d->codec.image_width) != width || static_cast<int>(d->codec.image_height) != height) {
        std::snprintf(d->failure.message, sizeof d->failure.message, "the frame is %ux%u, the header said %dx%d",
                      d->codec.image_width, d->codec.image_height, width, height);
        jpeg_destroy_decompress(&d->codec);
        return false;
    }
    d->codec.out_color_space = JCS_EXT_RGBA;
    d->codec.scale_num = scaleFor(width, height, size);
    d->codec.scale_denom = 8;
    jpeg_start_decompress(&d->codec);
    const int outWidth = static_cast<int>(d->codec.output_width), outHeight = static_cast<int>(d->codec.output_height);
    if (outWidth < size.maxWidth || outHeight < size.maxHeight || d->codec.output_components != 4) {
        std::snprintf(d->failure.message, sizeof d->failure.message, "the codec gave %dx%d", outWidth, outHeight);
        jpeg_destroy_decompress(&d->codec);
        return false;
    }
    d->row.resize(static_cast<std::size_t>(outWidth) * 4);
    // A JPEG has no transparency: the picture is held as three bytes a pixel.
    d->shrinker.emplace(outWidth, outHeight, size.maxWidth, size.maxHeight, true);
    while (d->codec.output_scanline < d->codec.output_height) {
        JSAMPROW rows[1] = {d->row.data()};
        if (jpeg_read_scanlines(&d->codec, rows, 1) != 1) break;
        d->shrinker->addRow(d->row.data(), 4);
    }
    jpeg_finish_decompress(&d->codec);
    jpeg_destroy_decompress(&d->codec);
    return d->shrinker->complete();
}

}  // namespace

bool decodeJpeg(std::span<const std::uint8_t> bytes, const ImageHeader& header, engine::PictureFit size,
                engine::DecodedImage& out, std::string& error) {
    JpegDecoding decoding;
    if (!run(&decoding, bytes.data(), static_cast<unsigned long>(bytes.size()), header.width, header.height, size)) {
        error = decoding.failure.message[0] ? decoding.failure.message : "the JPEG data ends early";
        return false;
    }
    out = decoding.shrinker->take();
    return true;
}

}  // namespace backends::sdl
