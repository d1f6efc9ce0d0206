// The CPU mipmap chain: which sizes it takes, and that its levels are the ones the driver's
// glGenerateMipmap makes (to the byte on the software renderer the pictures are checked on, so
// drawn pictures do not change; within one step of 255 elsewhere).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "backends/sdl/mip_chain.h"
#include "backends/sdl/sdl_window.h"

namespace {

using backends::sdl::halfLevel;
using backends::sdl::halvesEvenly;
using backends::sdl::MipLevel;

TEST(MipChain, TakesOnlySizesThatHalveEvenlyToOnePixel) {
    struct Case {
        int width, height;
        bool even;
    };
    for (const Case& c : {Case{64, 64, true}, Case{32, 8, true}, Case{1, 16, true}, Case{16, 1, true}, Case{1, 1, true},
                          Case{64, 48, false}, Case{6, 4, false}, Case{5, 7, false}, Case{3, 1, false},
                          Case{0, 4, false}, Case{4, -2, false}})
        EXPECT_EQ(halvesEvenly(c.width, c.height), c.even) << c.width << "x" << c.height;
}

TEST(MipChain, RoundsEachRowPairThenTheColumn) {
    // Blue has 1, 1 on top and 2, 1 below: the rows round to 1 and 2, then to 2, where the
    // plain mean of the four (1.25) would round to 1.
    const std::vector<std::uint8_t> rgba = {0, 0, 1, 0, 1, 1, 1, 1,   // top row: two texels
                                            0, 0, 2, 0, 1, 2, 1, 1};  // bottom row
    const MipLevel half = halfLevel(2, 2, rgba);
    ASSERT_EQ(half.width, 1);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.rgba, (std::vector<std::uint8_t>{1, 1, 2, 1}));
    // A side of 1 stays 1 and pairs along the other side only.
    const MipLevel column = halfLevel(1, 2, std::vector<std::uint8_t>{10, 20, 30, 40, 11, 20, 31, 255});
    EXPECT_EQ(column.width, 1);
    EXPECT_EQ(column.height, 1);
    EXPECT_EQ(column.rgba, (std::vector<std::uint8_t>{11, 20, 31, 148}));
}

TEST(MipChain, LevelsMatchTheDriversOwn) {
    backends::sdl::WindowOptions o;
    o.hidden = true;
    o.width = 16;
    o.height = 16;
    o.vsync = false;
    backends::sdl::SdlWindow window(o);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const int tolerance = renderer.find("llvmpipe") != std::string::npos ? 0 : 1;
    std::mt19937 random(7);
    for (auto [width, height] : {std::pair{64, 64}, std::pair{32, 8}, std::pair{1, 16}, std::pair{16, 1}}) {
        std::vector<std::uint8_t> level(static_cast<std::size_t>(width * height * 4));
        for (auto& b : level) b = static_cast<std::uint8_t>(random() & 255);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int w = width, h = height;
        for (int n = 1; w > 1 || h > 1; ++n) {
            MipLevel mine = halfLevel(w, h, level);
            std::vector<std::uint8_t> drivers(mine.rgba.size());
            glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, drivers.data());
            int worst = 0;
            for (std::size_t i = 0; i < drivers.size(); ++i) worst = std::max(worst, std::abs(drivers[i] - mine.rgba[i]));
            EXPECT_LE(worst, tolerance) << width << "x" << height << " level " << n << " on " << renderer;
            w = mine.width;
            h = mine.height;
            level = std::move(mine.rgba);
        }
        glDeleteTextures(1, &texture);
    }
}

}  // namespace
