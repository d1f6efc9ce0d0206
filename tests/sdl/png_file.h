// Reads a PNG the game wrote back into a Picture, for the tests that judge the shot command's files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backends/sdl/picture_file_decoder.h"
#include "picture.h"

namespace sdltest {

/// The picture in the PNG file at `path`; a file that does not decode fails the test.
inline Picture loadPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    backends::sdl::PictureFileDecoder decoder;
    engine::DecodedImage image;
    std::string why;
    EXPECT_TRUE(decoder.decode(bytes, image, &why)) << why;
    Picture p{image.width, image.height, {}};
    for (const auto& px : image.pixels) p.rgba.insert(p.rgba.end(), {px.r, px.g, px.b, px.a});
    return p;
}

}  // namespace sdltest
