// Textures and sprites: sizes are checked, pixel (0, 0) is the bottom-left, decoded pictures are
// flipped from file order, decoder failures give no texture, sprites stay inside their texture.
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine_api/texture.h"

using namespace engine;

namespace {

constexpr Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// A decoder that hands back a fixed picture, fails, or throws, as a test asks.
class ScriptedDecoder : public ImageDecoder {
public:
    enum class Mode { Picture, Fail, Throw };
    Mode mode = Mode::Picture;
    DecodedImage picture;

    bool decodeToFit(std::span<const std::uint8_t>, PictureFit, DecodedImage& out, std::string* error) override {
        if (mode == Mode::Throw) throw std::runtime_error("decoder blew up");
        if (mode == Mode::Fail) {
            if (error) *error = "not a JPEG";
            return false;
        }
        out = picture;
        return true;
    }
};

}  // namespace

TEST(Texture, CreateChecksSizeAndPixelCount) {
    struct Case {
        int w, h;
        std::size_t pixels;
        bool ok;
    };
    const Case cases[] = {
        {2, 3, 6, true},   {1, 1, 1, true},  {0, 4, 0, false}, {4, -1, 0, false},
        {2, 2, 3, false},  {2, 2, 5, false}, {Texture::kMaxSize + 1, 1, Texture::kMaxSize + 1, false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto t = Texture::create(c.w, c.h, std::vector<Rgba8>(c.pixels), &error);
        EXPECT_EQ(t != nullptr, c.ok) << c.w << "x" << c.h << " with " << c.pixels;
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    EXPECT_EQ(Texture::filled(0, 0, kRed), nullptr);
}

TEST(Texture, PixelsCountFromTheBottomLeft) {
    // Bottom row red, green; top row blue, white.
    auto t = Texture::create(2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixel(0, 0), kRed);
    EXPECT_EQ(t->getPixel(1, 0), kGreen);
    EXPECT_EQ(t->getPixel(0, 1), kBlue);
    // Outside the picture reads clamp to the edge; writes are ignored.
    EXPECT_EQ(t->getPixel(5, 9), kWhite);
    EXPECT_EQ(t->getPixel(-3, -3), kRed);
    const auto before = t->revision();
    t->setPixel(2, 0, kBlue);
    t->setPixel(-1, 0, kBlue);
    EXPECT_EQ(t->revision(), before);
    t->setPixel(1, 1, kRed);
    EXPECT_EQ(t->getPixel(1, 1), kRed);
    EXPECT_GT(t->revision(), before);
    EXPECT_FALSE(t->setPixels(std::vector<Rgba8>(3)));
    EXPECT_TRUE(t->setPixels(std::vector<Rgba8>(4, kGreen)));
    EXPECT_EQ(t->getPixel(0, 1), kGreen);
}

TEST(Texture, ColoursRoundToBytes) {
    EXPECT_EQ(Rgba8::fromColor({1, 0, 0.5f, 1}), (Rgba8{255, 0, 128, 255}));
    EXPECT_EQ(Rgba8::fromColor({2, -1, std::nanf(""), 0}), (Rgba8{255, 0, 0, 0}));
    EXPECT_FLOAT_EQ((Rgba8{0, 51, 255, 255}.toColor().g), 0.2f);
}

TEST(Texture, DecodedPicturesAreFlippedFromFileOrder) {
    ScriptedDecoder decoder;
    // Files list the top row first: top row red, green; bottom row blue, white.
    decoder.picture = {2, 2, {kRed, kGreen, kBlue, kWhite}};
    const std::vector<std::uint8_t> bytes{0xFF, 0xD8};
    std::string error;
    auto t = Texture::decode(decoder, bytes, &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->getPixel(0, 1), kRed);  // top-left stays top-left
    EXPECT_EQ(t->getPixel(1, 1), kGreen);
    EXPECT_EQ(t->getPixel(0, 0), kBlue);
    EXPECT_EQ(t->getPixel(1, 0), kWhite);
}

TEST(Texture, AnOpaquePictureIsHeldAsRgbAndReadsTheSame) {
    ScriptedDecoder decoder;
    // Top row red, green; bottom row blue, white, as three bytes a pixel.
    decoder.picture.width = 2;
    decoder.picture.height = 2;
    decoder.picture.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const std::vector<std::uint8_t> bytes{0xFF, 0xD8};
    const std::vector<Rgba8> bottomFirst{kBlue, kWhite, kRed, kGreen};
    std::string error;
    auto t = Texture::decode(decoder, bytes, &error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_TRUE(t->holdsRgb());
    EXPECT_EQ(t->pixelBytes(), 12u) << "three quarters of RGBA";
    EXPECT_EQ(t->getPixel(0, 1), kRed) << "flipped from file order, read without widening";
    EXPECT_EQ(t->getPixel(1, 0), kWhite);
    EXPECT_TRUE(t->holdsRgb());
    EXPECT_EQ(t->clone()->getPixel(1, 1), kGreen);

    // Taken over by a new texture it stays RGB and moves; the source lets it go.
    auto moved = t->takeOver();
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->holdsRgb());
    EXPECT_FALSE(t->holdsPixels());
    EXPECT_EQ(t->getPixel(0, 0).a, 0);
    // Read whole, it is RGBA from then on, with the same values; a change of one pixel widens it too.
    EXPECT_EQ(moved->pixels(), bottomFirst);
    EXPECT_FALSE(moved->holdsRgb());
    EXPECT_EQ(moved->pixelBytes(), 16u);
    auto changed = Texture::decode(decoder, bytes, &error);
    ASSERT_NE(changed, nullptr) << error;
    changed->setPixel(0, 0, {1, 2, 3, 4});
    EXPECT_FALSE(changed->holdsRgb());
    EXPECT_EQ(changed->getPixel(0, 0), (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(changed->getPixel(1, 1), kGreen);

    // One that keeps its pixels hands a copy over; a released one holds nothing.
    auto kept = Texture::decode(decoder, bytes, &error);
    ASSERT_NE(kept, nullptr) << error;
    kept->setKeepsPixels(true);
    auto copy = kept->takeOver();
    EXPECT_TRUE(kept->holdsRgb());
    EXPECT_EQ(copy->pixels(), bottomFirst);
    kept->setKeepsPixels(false);
    kept->releasePixels();
    EXPECT_EQ(kept->pixelBytes(), 0u);
}

TEST(Texture, DecoderFailuresGiveNoTexture) {
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    struct Case {
        const char* what;
        ScriptedDecoder::Mode mode;
        DecodedImage picture;
    };
    const Case cases[] = {
        {"refused", ScriptedDecoder::Mode::Fail, {}},
        {"threw", ScriptedDecoder::Mode::Throw, {}},
        {"too few pixels", ScriptedDecoder::Mode::Picture, {2, 2, std::vector<Rgba8>(3), {}}},
        {"too few RGB bytes", ScriptedDecoder::Mode::Picture, {2, 2, {}, std::vector<std::uint8_t>(11)}},
        {"empty picture", ScriptedDecoder::Mode::Picture, {0, 0, {}}},
        {"too large", ScriptedDecoder::Mode::Picture, {Texture::kMaxSize + 1, 1, {}}},
    };
    for (const Case& c : cases) {
        ScriptedDecoder decoder;
        decoder.mode = c.mode;
        decoder.picture = c.picture;
        std::string error;
        EXPECT_EQ(Texture::decode(decoder, bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(Sprite, CoversARectangleWithAPivot) {
    auto t = Texture::filled(64, 32, kWhite);
    std::string error;
    auto s = Sprite::create(t, {16, 8, 32, 16}, {0, 1}, 100, &error);
    ASSERT_NE(s, nullptr) << error;
    EXPECT_EQ(s->pivotPixels(), (Vec2{0, 16}));
    EXPECT_EQ(s->uvMin(), (Vec2{0.25f, 0.25f}));
    EXPECT_EQ(s->uvMax(), (Vec2{0.75f, 0.75f}));

    const PixelRect bad[] = {{0, 0, 0, 10}, {-1, 0, 10, 10}, {60, 0, 10, 10}, {0, 30, 10, 3}, {0, 0, 65, 32}};
    for (PixelRect r : bad) {
        error.clear();
        EXPECT_EQ(Sprite::create(t, r, {0.5f, 0.5f}, 100, &error), nullptr) << r.x << "," << r.y;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(Sprite::create(nullptr, {0, 0, 1, 1}), nullptr);
    EXPECT_EQ(Sprite::create(t, {0, 0, 1, 1}, {0.5f, 0.5f}, 0), nullptr);
    EXPECT_EQ(Sprite::whole(nullptr), nullptr);
}

TEST(Sprite, WholeTextureCopyHasACentredPivot) {
    // A downloaded picture is copied into a texture of its own before it becomes a sprite.
    auto source = Texture::filled(256, 128, kBlue);
    auto copy = source->clone();
    auto sprite = Sprite::whole(copy);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), (PixelRect{0, 0, 256, 128}));
    EXPECT_EQ(sprite->pivot(), (Vec2{0.5f, 0.5f}));
    source->setPixel(0, 0, kRed);
    EXPECT_EQ(sprite->texture()->getPixel(0, 0), kBlue);  // the copy does not follow the source
}

TEST(Texture, ReleasedPixelsGoAndTakenPixelsMoveUnlessKept) {
    const std::vector<engine::Rgba8> four(4, {10, 20, 30, 255});
    auto released = engine::Texture::create(2, 2, four);
    released->releasePixels();
    EXPECT_FALSE(released->holdsPixels());
    EXPECT_TRUE(released->pixels().empty());
    EXPECT_EQ(released->width(), 2);
    EXPECT_EQ(released->getPixel(0, 0).a, 0) << "nothing to read";
    released->setPixel(0, 0, {1, 1, 1, 1});  // ignored, not a crash
    EXPECT_FALSE(released->holdsPixels());
    const std::uint64_t revision = released->revision();
    EXPECT_FALSE(released->setPixels(std::vector<engine::Rgba8>(3)));
    EXPECT_TRUE(released->setPixels(four)) << "whole new pixels bring it back";
    EXPECT_TRUE(released->holdsPixels());
    EXPECT_GT(released->revision(), revision) << "so that a renderer uploads them again";

    auto kept = engine::Texture::create(2, 2, four);
    kept->setKeepsPixels(true);
    kept->releasePixels();
    EXPECT_TRUE(kept->holdsPixels());
    EXPECT_EQ(kept->takePixels(), four) << "a copy";
    EXPECT_EQ(kept->pixels(), four);

    auto source = engine::Texture::create(2, 2, four);
    const engine::Rgba8* data = source->pixels().data();
    const std::vector<engine::Rgba8> taken = source->takePixels();
    EXPECT_EQ(taken, four);
    EXPECT_EQ(taken.data(), data) << "moved, not copied";
    EXPECT_FALSE(source->holdsPixels());
    EXPECT_TRUE(source->takePixels().empty());
}
