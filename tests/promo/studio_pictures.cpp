// The test pictures, written with stb_image_write as the stand-in server writes its own.
// Static: the game's own PNG writer holds the library's shared copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "studio_pictures.h"

namespace promotest {

void writeJpeg(const std::filesystem::path& file, int width, int height, Rgb left, Rgb right) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = x < width / 2 ? left : right;
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    if (stbi_write_jpg(file.c_str(), width, height, 3, pixels.data(), 95) == 0)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace promotest
