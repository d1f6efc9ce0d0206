// Picture decoding for pictures from the network: PNG and JPEG decode to the right pixels, shrunk
// to the panel's fit; every hostile, oversized or broken input (a JPEG cut short too) is refused
// with a reason (sizes checked before decoding), and thousands of damaged files never crash it.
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
#include "backends/sdl/picture_file_decoder.h"
#include "picture_bombs.h"
#include "temp_folder.h"

namespace sdltest {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

/// The pixels a decoder handed back, as RGBA whichever form they came in (RGB for an opaque
/// picture); empty when the two forms are mixed or the RGB bytes are not whole pixels.
std::vector<engine::Rgba8> rgbaOf(const engine::DecodedImage& image) {
    if (image.rgb.empty()) return image.pixels;
    if (!image.pixels.empty() || image.rgb.size() % 3 != 0) return {};
    std::vector<engine::Rgba8> wide;
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) wide.push_back({image.rgb[i], image.rgb[i + 1], image.rgb[i + 2], 255});
    return wide;
}

/// A small PNG: each pixel's colour tells its position (r = 40·x, g = 40·y, b = 200).
Bytes samplePng(int w, int h) {
    testsupport::TempFolder dir;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(40 * y), 200, 255});
    const auto path = dir.path() / "sample.png";
    EXPECT_TRUE(backends::sdl::writePng(path.string(), w, h, rgba));
    return readFile(path);
}

/// A JPEG of one colour.
Bytes sampleJpeg(int w, int h, SDL_Color c) {
    testsupport::TempFolder dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
    const auto path = dir.path() / "sample.jpg";
    EXPECT_EQ(IMG_SaveJPG(s, path.string().c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return readFile(path);
}

/// A JPEG whose left half is `left` and right half `right`.
Bytes halvesJpeg(int w, int h, SDL_Color left, SDL_Color right) {
    testsupport::TempFolder dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect l{0, 0, w / 2, h}, r{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &l, SDL_MapRGBA(s->format, left.r, left.g, left.b, 255));
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, right.r, right.g, right.b, 255));
    const auto path = dir.path() / "halves.jpg";
    EXPECT_EQ(IMG_SaveJPG(s, path.string().c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return readFile(path);
}

/// A PNG whose left half is `left` and right half `right`.
Bytes halvesPng(int w, int h, engine::Rgba8 left, engine::Rgba8 right) {
    testsupport::TempFolder dir;
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const engine::Rgba8 c = x < w / 2 ? left : right;
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    const auto path = dir.path() / "halves.png";
    EXPECT_TRUE(backends::sdl::writePng(path.string(), w, h, rgba));
    return readFile(path);
}

Bytes asBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void putBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

TEST(PictureFileDecoder, DecodesPngPixelsTopRowFirst) {
    backends::sdl::PictureFileDecoder decoder;
    engine::DecodedImage image;
    std::string why;
    ASSERT_TRUE(decoder.decode(samplePng(3, 2), image, &why)) << why;
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], (engine::Rgba8{0, 0, 200, 255}));
    EXPECT_EQ(image.pixels[2], (engine::Rgba8{80, 0, 200, 255}));
    EXPECT_EQ(image.pixels[3], (engine::Rgba8{0, 40, 200, 255})) << "second row";
}

TEST(PictureFileDecoder, DecodesJpegAndTexturesStandTheRightWayUp) {
    backends::sdl::PictureFileDecoder decoder;
    engine::DecodedImage image;
    std::string why;
    ASSERT_TRUE(decoder.decode(sampleJpeg(16, 8, {200, 60, 30, 255}), image, &why)) << why;
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    // A JPEG has no transparency: it comes as three bytes a pixel, and a texture keeps it so.
    EXPECT_TRUE(image.pixels.empty());
    ASSERT_EQ(image.rgb.size(), 16u * 8u * 3u);
    EXPECT_NEAR(image.rgb[5 * 3], 200, 6);
    EXPECT_NEAR(image.rgb[5 * 3 + 1], 60, 6);
    auto jpegTexture = engine::Texture::decode(decoder, sampleJpeg(16, 8, {200, 60, 30, 255}), &why);
    ASSERT_TRUE(jpegTexture) << why;
    EXPECT_TRUE(jpegTexture->holdsRgb());
    EXPECT_EQ(jpegTexture->pixelBytes(), 16u * 8u * 3u);
    EXPECT_NEAR(jpegTexture->getPixel(5, 7).r, 200, 6) << "the top row of the file is the texture's last";
    EXPECT_EQ(jpegTexture->getPixel(5, 7).a, 255);

    auto tex = engine::Texture::decode(decoder, samplePng(3, 2), &why);
    ASSERT_TRUE(tex) << why;
    EXPECT_EQ(tex->getPixel(0, 0), (engine::Rgba8{0, 40, 200, 255})) << "the file's bottom row is the texture's first";
}

// The headless program's decoder: the module is loaded with the first picture and decodes as the
// SDL decoder does; a module that cannot be loaded fails each picture with the reason, no crash.
TEST(PictureFileDecoder, LazyDecoderLoadsTheModuleWithTheFirstPicture) {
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
    for (int attempt = 0; attempt < 2; ++attempt) {
        why.clear();
        EXPECT_FALSE(missing.decode(samplePng(2, 2), image, &why));
        EXPECT_NE(why.find("cannot load the picture decoder /nonexistent/weighin_image_decoder.so"), std::string::npos)
            << why;
    }
}

TEST(PictureFileDecoder, ReadsSizesFromHeadersWithoutDecoding) {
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

// A picture larger than the panel that shows it is decoded to the panel's size on each side,
// each result pixel the average of what falls in it; a smaller one keeps its size.
TEST(PictureFileDecoder, ShrinksEachSideToTheFitAndKeepsTheColours) {
    struct Case {
        const char* name;
        Bytes file;
        engine::PictureFit fit;
        int width, height;
        int tolerance;  // JPEG is lossy
    };
    const SDL_Color red{220, 30, 30, 255}, blue{30, 40, 220, 255};
    const Case cases[] = {
        {"png narrower", halvesPng(400, 200, {220, 30, 30, 255}, {30, 40, 220, 255}), {100, 300}, 100, 200, 0},
        {"png both sides", halvesPng(400, 200, {220, 30, 30, 255}, {30, 40, 220, 255}), {40, 10}, 40, 10, 0},
        {"png smaller than the fit", halvesPng(40, 20, {220, 30, 30, 255}, {30, 40, 220, 255}), {400, 300}, 40, 20, 0},
        // 1/8 of 800 × 400 is 100 × 50: the codec's own scaling does most of the work.
        {"jpeg by an eighth", halvesJpeg(800, 400, red, blue), {100, 50}, 100, 50, 8},
        {"jpeg in between", halvesJpeg(800, 400, red, blue), {300, 70}, 300, 70, 8},
    };
    backends::sdl::PictureFileDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::DecodedImage image;
        std::string why;
        ASSERT_TRUE(decoder.decodeToFit(c.file, c.fit, image, &why)) << why;
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        const std::vector<engine::Rgba8> pixels = rgbaOf(image);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.width * c.height));
        // Well inside each half: the half's colour; in the middle row as in the first.
        for (int y : {0, c.height / 2, c.height - 1}) {
            const engine::Rgba8 l = pixels[static_cast<std::size_t>(y * c.width + c.width / 8)];
            const engine::Rgba8 r = pixels[static_cast<std::size_t>(y * c.width + c.width - 1 - c.width / 8)];
            EXPECT_NEAR(l.r, 220, c.tolerance);
            EXPECT_NEAR(l.b, 30, c.tolerance);
            EXPECT_NEAR(r.r, 30, c.tolerance);
            EXPECT_NEAR(r.b, 220, c.tolerance);
            EXPECT_EQ(l.a, 255);
        }
    }
}

// The pixel budget is read from the header: a picture over it is refused before a pixel is
// decoded, however small its file (an 8192 × 8192 PNG bomb is about 200 KB). Pictures a codec
// must hold whole (interlaced, progressive) have a smaller budget. One at the budget decodes.
TEST(PictureFileDecoder, PicturesOverThePixelBudgetAreRefusedFromTheirHeader) {
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    Bytes progressive = sampleJpeg(8, 8, {9, 9, 9, 255});
    for (std::size_t i = 2; i + 9 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xC0) {
            progressive[i + 1] = 0xC2;
            progressive[i + 5] = 0x08;  // 2049 × 2049
            progressive[i + 6] = 0x01;
            progressive[i + 7] = 0x08;
            progressive[i + 8] = 0x01;
            break;
        }
    const Case cases[] = {
        {"8192 x 8192 bomb", asBytes(testsupport::pngBomb(8192, 8192)), "has more than 16777216 pixels"},
        {"a row over the budget", asBytes(testsupport::pngBomb(4096, 4097)), "has more than 16777216 pixels"},
        {"interlaced", asBytes(testsupport::pngBomb(2049, 2048, 1, 2, 3, true)), "has more than 4194304 pixels"},
        {"progressive", progressive, "for an interlaced or progressive picture"},
    };
    backends::sdl::PictureFileDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::DecodedImage image;
        std::string why;
        EXPECT_FALSE(decoder.decodeToFit(c.file, {1344, 756}, image, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(image.width, 0);
    }
    // At the budget the picture decodes, to the fit only.
    engine::DecodedImage image;
    std::string why;
    ASSERT_TRUE(decoder.decodeToFit(asBytes(testsupport::pngBomb(4096, 4096, 200, 40, 90)), {1344, 756}, image, &why))
        << why;
    EXPECT_EQ(image.width, 1344);
    EXPECT_EQ(image.height, 756);
    EXPECT_EQ(image.pixels[5000], (engine::Rgba8{200, 40, 90, 255}));
}

// A download cut short is a failed download: the codec's warning ("premature end") refuses the
// file instead of giving a picture whose lower part is grey. So does corrupt entropy data.
TEST(PictureFileDecoder, AJpegCutShortIsRefused) {
    const Bytes whole = halvesJpeg(64, 64, {200, 60, 30, 255}, {30, 60, 200, 255});
    backends::sdl::PictureFileDecoder decoder;
    engine::DecodedImage image;
    std::string why;
    ASSERT_TRUE(decoder.decode(whole, image, &why)) << why;
    for (double kept : {0.4, 0.6, 0.9}) {
        SCOPED_TRACE(kept);
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(whole.size()) * kept));
        engine::DecodedImage partial;
        why.clear();
        EXPECT_FALSE(decoder.decode(cut, partial, &why));
        EXPECT_NE(why.find("Premature end of JPEG file"), std::string::npos) << why;
    }
    Bytes withoutEnd(whole.begin(), whole.end() - 2);  // only the end marker missing
    why.clear();
    EXPECT_FALSE(decoder.decode(withoutEnd, image, &why));
}

struct HostileCase {
    const char* name;
    std::function<Bytes()> make;
    const char* reason;  // a part of the error expected
};

class HostilePicture : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePicture, IsRefusedWithAReason) {
    backends::sdl::PictureFileDecoder decoder;
    engine::DecodedImage image;
    image.width = 7;  // untouched on failure
    std::string why;
    EXPECT_FALSE(decoder.decode(GetParam().make(), image, &why));
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
    EXPECT_EQ(image.width, 7);
}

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
            for (std::size_t i = 2; i + 9 < b.size(); ++i)
                if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) { b[i + 5] = b[i + 6] = b[i + 7] = b[i + 8] = 0xFF; break; }
            return b; }, "larger than 8192"},
        HostileCase{"jpegWithoutFrame", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0}; }, "not a PNG or JPEG"},
        HostileCase{"tooManyBytes", [] { Bytes b = samplePng(2, 2); b.resize(backends::sdl::PictureFileDecoder::kMaxBytes + 1); return b; }, "larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureFileDecoder, DamagedFilesNeverCrashAndAnswersAreConsistent) {
    backends::sdl::PictureFileDecoder decoder;
    const Bytes png = samplePng(24, 16), jpeg = sampleJpeg(24, 16, {30, 140, 220, 255});
    std::mt19937 rng(12345);
    int refused = 0, decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes b = round % 2 ? png : jpeg;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        if (rng() % 4 == 0) b.resize(rng() % b.size());
        engine::DecodedImage image;
        std::string why;
        if (decoder.decode(b, image, &why)) {
            ++decoded;
            ASSERT_GT(image.width, 0);
            ASSERT_LE(image.width, engine::Texture::kMaxSize);
            ASSERT_EQ(rgbaOf(image).size(), static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
        } else {
            ++refused;
            ASSERT_FALSE(why.empty());
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(decoded, 0) << "some damage (in the pixel data of a JPEG) still decodes";
}

}  // namespace
}  // namespace sdltest
