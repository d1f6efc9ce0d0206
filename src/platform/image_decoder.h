// The image decoder: what turns the bytes of a picture file into pixels (SDL2_image in the
// backends). The engine's textures are made from what it hands back.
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
};

/// Turns the bytes of a picture file (JPEG, PNG) into pixels.
///
/// Backend contract: the bytes may come from the network and be hostile; the decoder must not
/// crash or read out of bounds on any input, must refuse pictures larger than
/// `Texture::kMaxSize` (8192) on either side, and reports failure by returning false with a reason in
/// `error`. It never throws. Main thread only.
class ImageDecoder {
public:
    /// Releases the decoder.
    virtual ~ImageDecoder() = default;
    /// Decodes `bytes` into `out` (RGBA, top row first). Returns false, with a reason in `error`
    /// when given, for data that is not a picture it can read.
    virtual bool decode(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string* error) = 0;
};

}  // namespace engine
