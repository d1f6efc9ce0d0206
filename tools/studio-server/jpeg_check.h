// Checks that uploaded bytes are a real JPEG picture by decoding them whole with libturbojpeg.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace studio {

/// The outcome of decoding an upload.
struct JpegCheck {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string error;  ///< why the bytes were refused, for the operator
};

/// Decodes `bytes` completely; refuses anything that is not a baseline or progressive JPEG that
/// decodes without error, and pictures wider or taller than `maxSide` pixels.
JpegCheck checkJpeg(std::span<const std::uint8_t> bytes, int maxSide);

}  // namespace studio
