// Pictures from the network decoded through SDL2_image, behind the ImageDecoder interface:
// only PNG and JPEG are accepted, and their size is read from the header and checked before
// any pixel is decoded.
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
};

/// Reads the format and size from the header of a PNG or JPEG file without decoding it;
/// nothing for other data or a header that is cut short or malformed.
std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes);

class SdlImageDecoder final : public engine::ImageDecoder {
public:
    /// Largest file accepted, in bytes.
    static constexpr std::size_t kMaxBytes = 32u << 20;

    SdlImageDecoder();
    ~SdlImageDecoder() override;
    SdlImageDecoder(const SdlImageDecoder&) = delete;
    SdlImageDecoder& operator=(const SdlImageDecoder&) = delete;

    bool decode(std::span<const std::uint8_t> bytes, engine::DecodedImage& out, std::string* error) override;

private:
    int started_ = 0;
};

}  // namespace backends::sdl
