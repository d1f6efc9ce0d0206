// Picture decoding for pictures from the network: PNG and JPEG decode to the right pixels;
// every hostile or broken input is refused with a reason (sizes checked before decoding),
// and thousands of damaged files never crash the decoder.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "backends/sdl/lazy_image_decoder.h"
#include "backends/sdl/png_writer.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "temp_folder.h"

namespace sdltest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The stream buffer iterators take raw bytes, so whitespace survives, and the empty braces stand
// for the end of the stream. A file that cannot be opened gives an empty result rather than an
// error here.
Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

/// A small PNG: each pixel's colour tells its position (r = 40·x, g = 40·y, b = 200).
Bytes samplePng(int w, int h) {
    // Declared first so that it outlives the read at the end: the returned bytes are built before
    // the locals are destroyed.
    testsupport::TempFolder dir;
    // Sized first and filled in place: GCC 12 warns wrongly (-Wstringop-overflow) about growing
    // it by inserted lists once optimised.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows lie one after another from the top, four bytes a pixel: in a 3x2 picture, x =
            // 2, y = 1 starts at byte (1 * 3 + 2) * 4 = 20.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            // The cast wraps at 256, so column 7 gets 280 - 256 = 24. The tests that compare exact
            // colours stay within 3x2, where nothing wraps.
            p[0] = static_cast<std::uint8_t>(40 * x);
            p[1] = static_cast<std::uint8_t>(40 * y);
            p[2] = 200;
            p[3] = 255;
        }
    const auto path = dir.path() / "sample.png";
    EXPECT_TRUE(backends::sdl::writePng(path.string(), w, h, rgba));
    return readFile(path);
}

/// A JPEG of one colour.
Bytes sampleJpeg(int w, int h, SDL_Color c) {
    testsupport::TempFolder dir;
    // RGBA32 names the order of the bytes in memory, whatever the machine's endianness.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
    const auto path = dir.path() / "sample.jpg";
    // EXPECT, not ASSERT: an ASSERT returns without a value, which this function cannot do, and
    // after a failed save the surface must still be freed.
    EXPECT_EQ(IMG_SaveJPG(s, path.string().c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return readFile(path);
}

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 8193 becomes 00 20 01
// with a leading 00. The caller must make sure that `at + 3` is within the buffer. In a PNG the
// width stands at byte 16 and the height at 20; the header's checksum is left as it was.
void putBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

TEST(SdlImageDecoder, DecodesPngPixelsTopRowFirst) {
    backends::sdl::SdlImageDecoder decoder;
    engine::DecodedImage image;
    std::string why;
    ASSERT_TRUE(decoder.decode(samplePng(3, 2), image, &why)) << why;
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // The pixels are one row-major array, so with a width of 3 index 2 ends the top row and index
    // 3 is x = 0, y = 1, hence green 40. The size assertions above keep these indices in range.
    EXPECT_EQ(image.pixels[0], (engine::Rgba8{0, 0, 200, 255}));
    EXPECT_EQ(image.pixels[2], (engine::Rgba8{80, 0, 200, 255}));
    EXPECT_EQ(image.pixels[3], (engine::Rgba8{0, 40, 200, 255})) << "second row";
}

TEST(SdlImageDecoder, DecodesJpegAndTexturesStandTheRightWayUp) {
    backends::sdl::SdlImageDecoder decoder;
    engine::DecodedImage image;
    std::string why;
    ASSERT_TRUE(decoder.decode(sampleJpeg(16, 8, {200, 60, 30, 255}), image, &why)) << why;
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    // JPEG is lossy, so even a picture of one colour comes back only near it.
    EXPECT_NEAR(image.pixels[5].r, 200, 6);
    EXPECT_NEAR(image.pixels[5].g, 60, 6);

    // The decoder gives the top row first while the texture counts from the bottom. Pixel (0, 0)
    // is therefore the file's row 1 with green 40; without the flip it would have green 0.
    auto tex = engine::Texture::decode(decoder, samplePng(3, 2), &why);
    ASSERT_TRUE(tex) << why;
    EXPECT_EQ(tex->getPixel(0, 0), (engine::Rgba8{0, 40, 200, 255})) << "the file's bottom row is the texture's first";
}

// The headless program's decoder: the module is loaded with the first picture and decodes as the
// SDL decoder does; a module that cannot be loaded fails each picture with the reason, no crash.
TEST(SdlImageDecoder, LazyDecoderLoadsTheModuleWithTheFirstPicture) {
    backends::sdl::LazyImageDecoder lazy;
    EXPECT_FALSE(lazy.loaded());
    engine::DecodedImage image;
    std::string why;
    ASSERT_TRUE(lazy.decode(samplePng(3, 2), image, &why)) << why;
    EXPECT_TRUE(lazy.loaded());
    ASSERT_EQ(image.width, 3);
    EXPECT_EQ(image.pixels[3], (engine::Rgba8{0, 40, 200, 255}));
    EXPECT_FALSE(lazy.decode(Bytes{1, 2, 3}, image, &why)) << "not a picture";

    backends::sdl::LazyImageDecoder missing("/nonexistent/weighin_image_decoder.so");
    // The second attempt checks that a failed load is reported again, not just once. Clearing
    // `why` keeps the first message from passing for the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        why.clear();
        EXPECT_FALSE(missing.decode(samplePng(2, 2), image, &why));
        EXPECT_NE(why.find("cannot load the picture decoder /nonexistent/weighin_image_decoder.so"), std::string::npos)
            << why;
    }
}

// Width and height differ in both samples, so swapping them would be noticed.
TEST(SdlImageDecoder, ReadsSizesFromHeadersWithoutDecoding) {
    const auto png = backends::sdl::readImageHeader(samplePng(5, 4));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->format, backends::sdl::ImageHeader::Format::Png);
    EXPECT_EQ(png->width, 5);
    EXPECT_EQ(png->height, 4);
    const auto jpeg = backends::sdl::readImageHeader(sampleJpeg(33, 17, {1, 2, 3, 255}));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->format, backends::sdl::ImageHeader::Format::Jpeg);
    EXPECT_EQ(jpeg->width, 33);
    EXPECT_EQ(jpeg->height, 17);
}

// `make` builds the input when called in the test body, so a failed expectation inside samplePng
// or sampleJpeg is reported against the case that needed it.
struct HostileCase {
    const char* name;
    std::function<Bytes()> make;
    const char* reason;  // a part of the error expected
};

class HostilePicture : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePicture, IsRefusedWithAReason) {
    backends::sdl::SdlImageDecoder decoder;
    engine::DecodedImage image;
    // None of the inputs claims a width of 7, so a decoder that stored the claimed size before
    // refusing would be caught.
    image.width = 7;  // untouched on failure
    std::string why;
    EXPECT_FALSE(decoder.decode(GetParam().make(), image, &why));
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
    EXPECT_EQ(image.width, 7);
}

// The cases fail at different stages: no recognisable header, a header claiming a side above 8192,
// too many bytes, or a plausible header whose data does not decode. Each `name` becomes part of a
// test name, so it must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HostilePicture,
    ::testing::Values(
        HostileCase{"empty", [] { return Bytes{}; }, "no picture data"},
        HostileCase{"garbage", [] { return Bytes(500, 0x5a); }, "not a PNG or JPEG"},
        HostileCase{"gif", [] { Bytes b{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}; b.resize(64); return b; }, "not a PNG or JPEG"},
        HostileCase{"pngSignatureOnly", [] { Bytes b = samplePng(4, 4); b.resize(8); return b; }, "not a PNG or JPEG"},
        HostileCase{"pngCutInItsData", [] { Bytes b = samplePng(64, 64); b.resize(b.size() / 2); return b; }, "cannot decode"},
        HostileCase{"pngClaimingHugeSize", [] { Bytes b = samplePng(4, 4); putBe32(b, 16, 100000); putBe32(b, 20, 100000); return b; }, "larger than 8192"},
        HostileCase{"pngJustOverTheLimit", [] { Bytes b = samplePng(4, 4); putBe32(b, 16, 8193); putBe32(b, 20, 1); return b; }, "larger than 8192"},
        HostileCase{"pngSizeRewritten", [] { Bytes b = samplePng(4, 4); putBe32(b, 16, 5); return b; }, "cannot decode"},
        HostileCase{"jpegClaimingHugeSize", [] {
            Bytes b = sampleJpeg(8, 8, {9, 9, 9, 255});
            // Starts after the two-byte start marker and looks for a baseline (C0) or progressive
            // (C2) frame header. Its height is at i + 5 and its width at i + 7, two bytes each, so
            // filling them with FF claims 65535x65535. The bound keeps i + 8 inside the buffer.
            for (std::size_t i = 2; i + 9 < b.size(); ++i)
                if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) { b[i + 5] = b[i + 6] = b[i + 7] = b[i + 8] = 0xFF; break; }
            return b; }, "larger than 8192"},
        HostileCase{"jpegWithoutFrame", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0}; }, "not a PNG or JPEG"},
        HostileCase{"tooManyBytes", [] { Bytes b = samplePng(2, 2); b.resize(backends::sdl::SdlImageDecoder::kMaxBytes + 1); return b; }, "larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdlImageDecoder, DamagedFilesNeverCrashAndAnswersAreConsistent) {
    backends::sdl::SdlImageDecoder decoder;
    const Bytes png = samplePng(24, 16), jpeg = sampleJpeg(24, 16, {30, 140, 220, 255});
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    int refused = 0, decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes b = round % 2 ? png : jpeg;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        // About one round in four is also cut short, after the edits because they need a non-empty
        // buffer. The new length is below the old one and may be 0.
        if (rng() % 4 == 0) b.resize(rng() % b.size());
        // Fresh for each round, so neither a size nor a reason can be left over from the round
        // before.
        engine::DecodedImage image;
        std::string why;
        if (decoder.decode(b, image, &why)) {
            ++decoded;
            ASSERT_GT(image.width, 0);
            ASSERT_LE(image.width, engine::Texture::kMaxSize);
            ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
        } else {
            ++refused;
            ASSERT_FALSE(why.empty());
        }
    }
    // Both counts must be above zero, or the loop would have checked only one of its two branches.
    EXPECT_GT(refused, 0);
    EXPECT_GT(decoded, 0) << "some damage (in the pixel data of a JPEG) still decodes";
}

}  // namespace
}  // namespace sdltest
