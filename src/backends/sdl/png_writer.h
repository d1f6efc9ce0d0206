// Writes our own pictures (screenshots) as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace backends::sdl {

/// Writes `width` × `height` RGBA pixels, top row first, to `path`. Returns false, with a reason
/// in `error`, when the sizes do not match or the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace backends::sdl
