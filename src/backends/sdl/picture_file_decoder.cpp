// The picture decoder. The header is parsed here first, so that a file claiming a huge size
// is refused before a codec allocates for it; the codec's own result is then checked against
// the header.
#include "backends/sdl/picture_file_decoder.h"

#include <algorithm>
#include <cstring>

namespace backends::sdl {

namespace {

// Big-endian, as both formats store their numbers. Each byte is widened to unsigned before its
// shift, because a first byte of 0x80 or more would not fit a signed int once shifted by 24. The
// caller makes sure four bytes are there.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// Needs 33 bytes: 8 of signature, 4 of length, 4 of type, 13 of data and 4 of checksum. That one
// test puts each fixed offset used here in range; the checksum itself is not compared.
std::optional<ImageHeader> pngHeader(std::span<const std::uint8_t> b) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height, depth, colour type,
    // compression, filter, interlace.
    if (b.size() < 33 || std::memcmp(b.data(), kSignature, 8) != 0) return std::nullopt;
    if (be32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    const std::uint32_t w = be32(b.data() + 16), h = be32(b.data() + 20);
    // The upper bound keeps both values positive when they are cast to int.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
    return ImageHeader{ImageHeader::Format::Png, static_cast<int>(w), static_cast<int>(h), b[28] != 0};
}

// Walks the marker segments from just after the start marker to the first frame header, which
// holds the size. Nothing is returned if the data ends or stops making sense before that.
std::optional<ImageHeader> jpegHeader(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[i + 1];
        // Only one byte is skipped, since the next 0xFF may be the one that starts the marker.
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
        const std::uint16_t length = be16(b.data() + i + 2);
        // The length counts its own two bytes but not the marker's, so the segment ends at i + 2 +
        // length. Below 2 it would be malformed, and past the end of the data the file is cut
        // short.
        if (length < 2 || i + 2 + length > b.size()) return std::nullopt;
        // C4, C8 and CC lie in the frame range but are not frames: Huffman tables, a reserved code
        // and arithmetic coding settings.
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            // Seven bytes cover the length, the sample precision, the height and the width, so the
            // reads up to i + 8 stay inside the segment.
            if (length < 7) return std::nullopt;
            const int h = be16(b.data() + i + 5), w = be16(b.data() + i + 7);
            if (w == 0 || h == 0) return std::nullopt;
            // Progressive frames keep every coefficient of the picture until the last scan.
            const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            return ImageHeader{ImageHeader::Format::Jpeg, w, h, progressive};
        }
        // On to the next marker: a segment at 2 with length 16 is followed by one at 20.
        i += 2 + length;
    }
    return std::nullopt;
}

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// reason.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

std::string sizeText(long long w, long long h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes) {
    if (auto png = pngHeader(bytes)) return png;
    return jpegHeader(bytes);
}

// Each side is clamped by itself, so proportions are not kept: 400x300 with a fit of 200x500 gives
// 200x300. A picture is never enlarged, and a fit of zero or less becomes 1. Both sides must be at
// least 1, which the header parsers ensure.
engine::PictureFit fittedSize(int width, int height, engine::PictureFit fit) {
    return {std::clamp(fit.maxWidth, 1, width), std::clamp(fit.maxHeight, 1, height)};
}

// The checks run from cheapest to dearest, and a codec starts only after all the limits have
// passed.
bool PictureFileDecoder::decodeToFit(std::span<const std::uint8_t> bytes, engine::PictureFit fit,
                                     engine::DecodedImage& out, std::string* error) {
    if (bytes.empty()) return fail(error, "no picture data");
    if (bytes.size() > kMaxBytes)
        return fail(error, "picture file of " + std::to_string(bytes.size()) + " bytes is larger than " +
                               std::to_string(kMaxBytes));
    const std::optional<ImageHeader> header = readImageHeader(bytes);
    if (!header) return fail(error, "not a PNG or JPEG picture, or its header is damaged");
    if (header->width > engine::Texture::kMaxSize || header->height > engine::Texture::kMaxSize)
        return fail(error, "picture of " + sizeText(header->width, header->height) + " is larger than " +
                               std::to_string(engine::Texture::kMaxSize) + " on a side");
    // The pixel budget: decoding time grows with the file's pixels whatever the result's size,
    // and an interlaced or progressive picture is held whole by its codec.
    const long long pixels = static_cast<long long>(header->width) * header->height;
    const long long budget = header->wholeInMemory ? kMaxWholePixels : kMaxPixels;
    if (pixels > budget)
        return fail(error, "picture of " + sizeText(header->width, header->height) + " has more than " +
                               std::to_string(budget) + " pixels" +
                               (header->wholeInMemory ? " for an interlaced or progressive picture" : ""));
    const engine::PictureFit size = fittedSize(header->width, header->height, fit);
    // Decoded into a local, so `out` keeps its old content on every failure.
    engine::DecodedImage image;
    std::string why;
    const bool ok = header->format == ImageHeader::Format::Png ? decodePng(bytes, *header, size, image, why)
                                                               : decodeJpeg(bytes, *header, size, image, why);
    if (!ok) return fail(error, "cannot decode the picture: " + why);
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    // A result comes in one of two forms: three bytes a pixel in `rgb` with `pixels` empty, or one
    // entry a pixel in `pixels`. A 10x10 picture must have 300 bytes or 100 entries.
    const bool rgb = !image.rgb.empty();
    if (image.width != size.maxWidth || image.height != size.maxHeight ||
        (rgb ? image.rgb.size() != count * 3 || !image.pixels.empty() : image.pixels.size() != count))
        return fail(error, "decoded picture is " + sizeText(image.width, image.height) + ", expected " +
                               sizeText(size.maxWidth, size.maxHeight));
    out = std::move(image);
    return true;
}

}  // namespace backends::sdl
