// Icons from pixel rules: each rule says how much of a pixel (u, v from 0 to 1, v downwards) the
// glyph covers; sixteen samples a pixel smooth the edges.
#include "content/ui_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace content {

namespace {

using engine::Rgba8;

constexpr float kPi = std::numbers::pi_v<float>;

// Distance from (u, v) to the segment from a to b.
float segment(float u, float v, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(u - ax - t * dx, v - ay - t * dy);
}

// A speaker: the box and its cone, and two arcs of sound in front of it.
bool speaker(float u, float v) {
    const float y = std::fabs(v - 0.5f);
    if (u >= 0.1f && u <= 0.3f && y <= 0.12f) return true;
    if (u >= 0.3f && u <= 0.5f && y <= 0.12f + (u - 0.3f) * 1.1f) return true;
    const float r = std::hypot(u - 0.48f, v - 0.5f), a = std::atan2(v - 0.5f, u - 0.48f);
    if (std::fabs(a) > 0.85f) return false;
    return (r > 0.17f && r < 0.23f) || (r > 0.32f && r < 0.38f);
}

// A phone standing upright with a buzz on either side.
bool phone(float u, float v) {
    const bool body = u >= 0.34f && u <= 0.66f && v >= 0.12f && v <= 0.88f;
    const bool screen = u >= 0.4f && u <= 0.6f && v >= 0.2f && v <= 0.74f;
    if (body && !screen) return true;
    if (v < 0.3f || v > 0.7f) return false;
    const float wave = 0.03f * std::sin((v - 0.3f) * 4 * kPi);
    return std::fabs(u - (0.2f + wave)) < 0.035f || std::fabs(u - (0.8f - wave)) < 0.035f;
}

// Three dots joined from the middle one: passing something on.
bool share(float u, float v) {
    const float dots[3][2] = {{0.72f, 0.22f}, {0.28f, 0.5f}, {0.72f, 0.78f}};
    for (const auto& d : dots)
        if (std::hypot(u - d[0], v - d[1]) < 0.12f) return true;
    return segment(u, v, 0.28f, 0.5f, 0.72f, 0.22f) < 0.04f || segment(u, v, 0.28f, 0.5f, 0.72f, 0.78f) < 0.04f;
}

// A play mark in a rounded frame: the channel's videos.
bool channel(float u, float v) {
    const float x = std::fabs(u - 0.5f), y = std::fabs(v - 0.5f);
    const bool frame = x < 0.42f && y < 0.3f && !(x < 0.35f && y < 0.23f);
    const bool play = u > 0.42f && u < 0.62f && y < (0.62f - u) * 0.75f;
    return frame || play;
}

using Coverage = std::function<bool(float, float)>;

std::vector<Rgba8> draw(const Coverage& glyph, Rgba8 colour) {
    std::vector<Rgba8> pixels(static_cast<std::size_t>(kIconSize * kIconSize));
    constexpr int kSamples = 4;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            int in = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    in += glyph((static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / kIconSize,
                                (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / kIconSize);
            Rgba8 p = colour;
            p.a = static_cast<std::uint8_t>(colour.a * in / (kSamples * kSamples));
            // Textures list their bottom row first; the rules count v from the top.
            pixels[static_cast<std::size_t>((kIconSize - 1 - y) * kIconSize + x)] = p;
        }
    return pixels;
}

// The coin: a gold disc with a darker rim and a slot struck in its middle.
std::vector<Rgba8> coin() {
    constexpr Rgba8 kGold{255, 202, 40, 255}, kRim{214, 142, 18, 255};
    const Coverage disc = [](float u, float v) { return std::hypot(u - 0.5f, v - 0.5f) < 0.46f; };
    const Coverage face = [](float u, float v) {
        const bool slot = std::fabs(u - 0.5f) < 0.07f && std::fabs(v - 0.5f) < 0.2f;
        return std::hypot(u - 0.5f, v - 0.5f) < 0.36f && !slot;
    };
    std::vector<Rgba8> rim = draw(disc, kRim), gold = draw(face, kGold);
    for (std::size_t i = 0; i < rim.size(); ++i) {
        // The face over the rim, by its coverage.
        const float k = static_cast<float>(gold[i].a) / 255;
        auto mix = [k](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + (b - a) * k); };
        rim[i] = {mix(rim[i].r, kGold.r), mix(rim[i].g, kGold.g), mix(rim[i].b, kGold.b), rim[i].a};
    }
    return rim;
}

const char* nameOf(Icon icon) {
    switch (icon) {
        case Icon::Sound: return "icon_sound";
        case Icon::Vibration: return "icon_vibration";
        case Icon::Share: return "icon_share";
        case Icon::Channel: return "icon_channel";
        case Icon::Coin: return "icon_coin";
    }
    return "icon";
}

}  // namespace

engine::ui::SpriteHandle iconSprite(Icon icon) {
    constexpr Rgba8 kGlyph{255, 255, 255, 255};
    std::vector<Rgba8> pixels;
    switch (icon) {
        case Icon::Sound: pixels = draw(speaker, kGlyph); break;
        case Icon::Vibration: pixels = draw(phone, kGlyph); break;
        case Icon::Share: pixels = draw(share, kGlyph); break;
        case Icon::Channel: pixels = draw(channel, kGlyph); break;
        case Icon::Coin: pixels = coin(); break;
    }
    auto texture = engine::Texture::create(kIconSize, kIconSize, std::move(pixels));
    if (!texture) return nullptr;
    texture->setName(nameOf(icon));
    auto sprite = engine::Sprite::whole(texture);
    if (sprite) sprite->setName(nameOf(icon));
    return sprite;
}

}  // namespace content
