// Track textures from simple pixel rules: stripes, planks, dashes and a little fixed-seed noise,
// all tiling seamlessly along both axes.
#include "content/generated_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace content {

namespace {

using engine::Rgba8;

// A small integer hash: the same grain on every platform.
std::uint32_t hash(int x, int y, std::uint32_t salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + salt;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Grain from -1 to 1.
float grain(int x, int y, std::uint32_t salt) {
    return static_cast<float>(hash(x, y, salt) & 0xFFFF) / 32767.5f - 1.0f;
}

Rgba8 shade(Rgba8 c, float amount) {
    auto ch = [amount](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * (1.0f + amount), 0.0f, 255.0f));
    };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

std::shared_ptr<engine::Texture> paint(const std::string& name, int size, const std::function<Rgba8(int, int)>& rule) {
    std::vector<Rgba8> pixels(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels[static_cast<std::size_t>(y * size + x)] = rule(x, y);
    auto t = engine::Texture::create(size, size, std::move(pixels));
    if (t) {
        t->setName(name);
        t->setWrap(engine::TextureWrap::Repeat);
    }
    return t;
}

// u runs across the track (x), v along it (z). Lane marks sit at a third and two thirds.
Rgba8 asphalt(int x, int y) {
    const int n = kTrackTextureSize;
    const bool lane = (std::abs(x - n / 3) <= 0 || std::abs(x - 2 * n / 3) <= 0) && (y % 32) < 18;
    const bool edge = x <= 1 || x >= n - 2;
    if (lane || edge) return shade({235, 235, 225, 255}, 0.04f * grain(x, y, 1));
    return shade({72, 74, 80, 255}, 0.12f * grain(x, y, 2));
}

Rgba8 planks(int x, int y) {
    const int plank = y / 8;  // planks lie across the track
    const bool seam = y % 8 == 0 || (x + plank * 23) % kTrackTextureSize == 0;
    const Rgba8 wood = (plank % 2) ? Rgba8{168, 112, 62, 255} : Rgba8{150, 98, 54, 255};
    const float rings = 0.08f * std::sin(static_cast<float>(x) * 0.45f + static_cast<float>(plank) * 1.7f);
    if (seam) return shade(wood, -0.45f);
    return shade(wood, rings + 0.06f * grain(x, y, 3));
}

Rgba8 tartan(int x, int y) {
    const int n = kTrackTextureSize;
    const bool line = x <= 1 || x >= n - 2 || x == n / 3 || x == 2 * n / 3;
    if (line) return {245, 245, 245, 255};
    const Rgba8 base = ((y / 16) % 2) ? Rgba8{190, 72, 58, 255} : Rgba8{176, 64, 52, 255};  // tartan red
    return shade(base, 0.08f * grain(x, y, 4));
}

Rgba8 candy(int x, int y) {
    const bool stripe = ((x + y) / 8) % 2 == 0;  // diagonal stripes, tiling because 64 is a multiple of 16
    const Rgba8 base = stripe ? Rgba8{255, 140, 190, 255} : Rgba8{255, 245, 250, 255};
    return shade(base, 0.03f * grain(x, y, 5));
}

Rgba8 kerb(int x, int y) {
    (void)x;
    const bool red = (y / 16) % 2 == 0;
    return shade(red ? Rgba8{210, 40, 40, 255} : Rgba8{240, 240, 240, 255}, 0.05f * grain(x, y, 6));
}

}  // namespace

std::vector<std::shared_ptr<engine::Texture>> makeTrackTextures() {
    return {paint("track_asphalt", kTrackTextureSize, asphalt), paint("track_planks", kTrackTextureSize, planks),
            paint("track_tartan", kTrackTextureSize, tartan), paint("track_candy", kTrackTextureSize, candy)};
}

std::shared_ptr<engine::Texture> makeSideTexture() { return paint("track_kerb", 32, kerb); }

}  // namespace content
