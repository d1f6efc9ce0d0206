// Checks that uploaded bytes are a real JPEG picture by decoding them whole with libturbojpeg, and
// writes decoded pixels as a fresh JPEG.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace studio {

/// The outcome of decoding an upload.
struct JpegCheck {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string error;  ///< why the bytes were refused, for the operator
    std::vector<std::uint8_t> rgb;  ///< the decoded pixels, row by row, when they were asked for
};

/// Decodes `bytes` completely; refuses anything that is not a baseline or progressive JPEG that
/// decodes without error, and pictures wider or taller than `maxSide` pixels. Keeps the
/// pixels in `rgb` when `keepPixels` is set.
JpegCheck checkJpeg(std::span<const std::uint8_t> bytes, int maxSide, bool keepPixels = false);

/// The decoded pixels of a check that passed, as a new JPEG holding nothing else (no comments,
/// metadata or bytes after the picture); empty when the encoder fails.
std::string encodeJpeg(const JpegCheck& decoded, int quality);

}  // namespace studio
