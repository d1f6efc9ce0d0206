// Picture generation for the demo image host, written with stb_image_write.
#include "demo_pictures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "demo_games.h"

namespace studio {

namespace {

// FNV-1a, so that each game keeps its colours from run to run.
std::uint32_t hashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

void writeDemoPicture(const std::filesystem::path& file, std::string_view gameId, int width, int height) {
    const std::uint32_t hash = hashOf(gameId);
    const int baseRed = 60 + static_cast<int>(hash & 0x7f);
    const int baseGreen = 60 + static_cast<int>((hash >> 8) & 0x7f);
    const int baseBlue = 60 + static_cast<int>((hash >> 16) & 0x7f);
    const double stripeWidth = 8.0 + static_cast<double>((hash >> 24) % 24);
    const double centreX = width / 2.0;
    const double centreY = height / 2.0;
    const double radius = std::min(width, height) * 0.3;

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const double shade = 0.6 + 0.4 * static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x) {
            const bool stripe = static_cast<int>((x + y) / stripeWidth) % 2 == 0;
            const bool disc = std::hypot(x - centreX, y - centreY) < radius;
            double red = baseRed * shade, green = baseGreen * shade, blue = baseBlue * shade;
            if (stripe) red += 25, green += 25, blue += 25;
            if (disc) red = 255 - red * 0.3, green = 255 - green * 0.3, blue = 255 - blue * 0.3;
            auto* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<std::uint8_t>(std::clamp(red, 0.0, 255.0));
            pixel[1] = static_cast<std::uint8_t>(std::clamp(green, 0.0, 255.0));
            pixel[2] = static_cast<std::uint8_t>(std::clamp(blue, 0.0, 255.0));
        }
    }
    if (stbi_write_jpg(file.c_str(), width, height, 3, pixels.data(), 85) == 0) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void writeDemoPictures(const std::filesystem::path& imageRoot) {
    for (const PictureFolder& folder : kPictureFolders) {
        const auto directory = imageRoot / folder.name;
        std::filesystem::create_directories(directory);
        for (const DemoGame& game : kDemoGames) {
            writeDemoPicture(directory / (std::string(game.packageName) + ".jpg"), game.packageName, folder.width,
                             folder.height);
        }
    }
}

}  // namespace studio
