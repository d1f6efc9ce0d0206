// The image decoder: what turns the bytes of a picture file into pixels (libjpeg-turbo and libpng
// in the backends). The engine's textures are made from what it hands back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Color;

/// One pixel, 8 bits per channel.
struct Rgba8 {
    /// Red, 0 to 255.
    std::uint8_t r = 0;
    /// Green, 0 to 255.
    std::uint8_t g = 0;
    /// Blue, 0 to 255.
    std::uint8_t b = 0;
    /// Opacity, 0 (transparent) to 255 (opaque).
    std::uint8_t a = 255;
    /// Channel-by-channel equality.
    friend bool operator==(Rgba8, Rgba8) = default;
    /// The colour with components from 0 to 1.
    /// (Defined in engine_api/texture.h, with the colour type.)
    inline Color toColor() const;
    /// A colour rounded to 8 bits per channel (components clamped to 0..1).
    static Rgba8 fromColor(Color c);
};

/// What a decoder hands back: rows from the top of the picture down, as image files store them.
struct DecodedImage {
    /// Width in pixels.
    int width = 0;
    /// Height in pixels.
    int height = 0;
    /// width × height pixels, top row first, left to right.
    std::vector<Rgba8> pixels;
    /// Or, for a picture with no transparency, the same pixels as red, green and blue bytes
    /// (width × height × 3, same order) with `pixels` left empty: three quarters of the memory.
    std::vector<std::uint8_t> rgb;
};

/// The most pixels a picture is decoded to on each side: the size of the largest panel that shows
/// it. A larger picture is shrunk to fit each side (the panel stretches it anyway); a smaller one
/// keeps its size.
struct PictureFit {
    /// Widest result, in pixels (at least 1).
    int maxWidth = 8192;
    /// Tallest result, in pixels (at least 1).
    int maxHeight = 8192;
};

/// Turns the bytes of a picture file (JPEG, PNG) into pixels.
///
/// Backend contract: the bytes may come from the network and be hostile; the decoder must not
/// crash or read out of bounds on any input, must refuse pictures larger than
/// `Texture::kMaxSize` (8192) on either side or of more than `kMaxPixels` pixels, and a picture
/// it has to hold whole while decoding (interlaced or progressive) of more than
/// `kMaxWholePixels`, all read from the header before any pixel is decoded. A file cut short, or
/// one the codec reports damage in, is refused too. The result has at most `fit` pixels on each
/// side, and memory for little more than the result and one row of the file is taken along the
/// way. Failure is reported by returning false with a reason in `error`; it never throws. A
/// decoder keeps no state between calls, so it may be called from any thread, and from several
/// at once.
class ImageDecoder {
public:
    /// The most pixels a picture file may have (4096 × 4096).
    static constexpr long long kMaxPixels = 4096LL * 4096LL;
    /// The most pixels of a picture the codec holds whole while decoding (2048 × 2048).
    static constexpr long long kMaxWholePixels = 2048LL * 2048LL;

    /// Releases the decoder.
    virtual ~ImageDecoder() = default;
    /// Decodes `bytes` into `out` (RGBA, or RGB for an opaque picture; top row first), shrunk to `fit`. Returns false, with a
    /// reason in `error` when given, for data that is not a picture it can read.
    virtual bool decodeToFit(std::span<const std::uint8_t> bytes, PictureFit fit, DecodedImage& out,
                             std::string* error) = 0;
    /// Decodes at the picture's own size (within the limits above).
    bool decode(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string* error) {
        return decodeToFit(bytes, PictureFit{}, out, error);
    }
};

}  // namespace engine
