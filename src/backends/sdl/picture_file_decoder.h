// Pictures from the network decoded with libjpeg-turbo and libpng, behind the ImageDecoder
// interface: only PNG and JPEG are accepted, their size is read from the header and checked
// against the limits before any pixel is decoded, and rows are shrunk to the fit as they come.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine_api/texture.h"

namespace backends::sdl {

/// Width and height as a picture file's header states them.
struct ImageHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    int width = 0;
    int height = 0;
    /// The codec must hold the whole picture while decoding (interlaced PNG, progressive JPEG).
    bool wholeInMemory = false;
};

/// Reads the format and size from the header of a PNG or JPEG file without decoding it;
/// nothing for other data or a header that is cut short or malformed.
std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes);

/// The size a picture of `width` × `height` is decoded to for `fit`: each side at most the fit's.
engine::PictureFit fittedSize(int width, int height, engine::PictureFit fit);

/// Decodes PNG and JPEG files; keeps no state, so one decoder serves any number of threads.
class PictureFileDecoder final : public engine::ImageDecoder {
public:
    /// Largest file accepted, in bytes.
    static constexpr std::size_t kMaxBytes = 32u << 20;

    bool decodeToFit(std::span<const std::uint8_t> bytes, engine::PictureFit fit, engine::DecodedImage& out,
                     std::string* error) override;
};

/// The codecs, for the decoder: each decodes a file whose header is `header`, shrunk to `size`,
/// into `out`; false with the codec's reason in `error` for damaged or cut-short data.
bool decodeJpeg(std::span<const std::uint8_t> bytes, const ImageHeader& header, engine::PictureFit size,
                engine::DecodedImage& out, std::string& error);
bool decodePng(std::span<const std::uint8_t> bytes, const ImageHeader& header, engine::PictureFit size,
               engine::DecodedImage& out, std::string& error);

}  // namespace backends::sdl
