// PNG output through stb_image_write (the only place its implementation is compiled).
#include "backends/sdl/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FOPEN_WARNING
#include <stb_image_write.h>

namespace backends::sdl {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
    // The encoder gets only a pointer and the sizes, so a shorter vector would make it read past
    // the end.
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        if (error) *error = "picture size and pixel count do not match";
        return false;
    }
    // The last argument is the distance between rows in bytes, here without padding. The function
    // returns 0 on failure.
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace backends::sdl
