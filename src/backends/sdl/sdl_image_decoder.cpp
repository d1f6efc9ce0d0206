// The picture decoder. The header is parsed here first, so that a file claiming a huge size
// is refused before the library allocates for it; the library's own result is then checked
// against the header.
#include "backends/sdl/sdl_image_decoder.h"

#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

namespace backends::sdl {

namespace {

// decode copies whole rows with memcpy, which relies on this size.
static_assert(sizeof(engine::Rgba8) == 4, "pixels are copied as four bytes each");

// Each byte is widened to unsigned before the shift; as an int, a first byte of 0x80 or more would
// be shifted into the sign bit.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

std::optional<ImageHeader> pngHeader(std::span<const std::uint8_t> b) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
    if (b.size() < 33 || std::memcmp(b.data(), kSignature, 8) != 0) return std::nullopt;
    // The 33 bytes required above are the signature (8), length (4), type (4), data (13) and
    // checksum (4), so the fixed offsets read here are in range.
    if (be32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    const std::uint32_t w = be32(b.data() + 16), h = be32(b.data() + 20);
    // A value above 0x7fffffff would turn negative as an int and pass the upper size limit in
    // decode.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
    return ImageHeader{ImageHeader::Format::Png, static_cast<int>(w), static_cast<int>(h)};
}

// Walks from segment to segment until a frame header gives the size; no pixel data is read.
std::optional<ImageHeader> jpegHeader(std::span<const std::uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            // Moves on by one byte only, since the second 0xFF may itself begin the marker.
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
        const std::uint16_t length = be16(b.data() + i + 2);
        // The length counts its own two bytes, so less than 2 is malformed. Requiring the whole
        // segment to be present keeps the reads below in range.
        if (length < 2 || i + 2 + length > b.size()) return std::nullopt;
        // 0xC0 to 0xCF start a frame, except 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC
        // (arithmetic coding conditions).
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (length < 7) return std::nullopt;
            // After the marker (2), length (2) and sample precision (1) comes the height at offset
            // 5, then the width at 7; the length of 7 required above covers both.
            const int h = be16(b.data() + i + 5), w = be16(b.data() + i + 7);
            if (w == 0 || h == 0) return std::nullopt;
            return ImageHeader{ImageHeader::Format::Jpeg, w, h};
        }
        // The marker is not part of the length: a segment at 2 with length 16 is followed by one
        // at 20.
        i += 2 + length;
    }
    return std::nullopt;
}

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes) {
    if (auto png = pngHeader(bytes)) return png;
    return jpegHeader(bytes);
}

// IMG_Init returns the codecs it could start. The bits are kept so that decode refuses only the
// format that is missing.
SdlImageDecoder::SdlImageDecoder() { started_ = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

SdlImageDecoder::~SdlImageDecoder() {
    // IMG_Quit would unload the codecs for every other decoder too; SDL_image keeps them until
    // the process ends, which is what we want.
}

// `out` is written only as the last step, so a failed call leaves it as it was.
bool SdlImageDecoder::decode(std::span<const std::uint8_t> bytes, engine::DecodedImage& out, std::string* error) {
    if (bytes.empty()) return fail(error, "no picture data");
    if (bytes.size() > kMaxBytes)
        return fail(error, "picture file of " + std::to_string(bytes.size()) + " bytes is larger than " +
                               std::to_string(kMaxBytes));
    const std::optional<ImageHeader> header = readImageHeader(bytes);
    if (!header) return fail(error, "not a PNG or JPEG picture, or its header is damaged");
    if (header->width > engine::Texture::kMaxSize || header->height > engine::Texture::kMaxSize)
        return fail(error, "picture of " + std::to_string(header->width) + "x" + std::to_string(header->height) +
                               " is larger than " + std::to_string(engine::Texture::kMaxSize) + " on a side");
    const bool png = header->format == ImageHeader::Format::Png;
    if (!(started_ & (png ? IMG_INIT_PNG : IMG_INIT_JPG)))
        return fail(error, std::string("the ") + (png ? "PNG" : "JPEG") + " decoder is not available");

    // The stream reads from `bytes` without copying. The size fits an int because of the kMaxBytes
    // check above.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(error, std::string("cannot read the picture: ") + SDL_GetError());
    // The 1 makes the library close the stream, on failure too, so it is not freed here. Naming
    // the type picks the decoder for the format the header check found.
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, png ? "PNG" : "JPG");
    if (!decoded) return fail(error, std::string("cannot decode the picture: ") + IMG_GetError());
    // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the result is tested, so a failed conversion does not leak the decoded surface.
    SDL_FreeSurface(decoded);
    if (!rgba) return fail(error, std::string("cannot convert the picture: ") + SDL_GetError());
    if (rgba->w != header->width || rgba->h != header->height) {
        const std::string why = "decoded picture is " + std::to_string(rgba->w) + "x" + std::to_string(rgba->h) +
                                ", its header says " + std::to_string(header->width) + "x" +
                                std::to_string(header->height);
        SDL_FreeSurface(rgba);
        return fail(error, why);
    }
    engine::DecodedImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    // Rows are copied one by one because the pitch may be larger than width * 4. The target offset
    // counts pixels, the source offset bytes.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w),
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    out = std::move(image);
    return true;
}

}  // namespace backends::sdl
