// Flags from pixel rules: stripes, crosses, a ring and a shield. Portugal stands for Portuguese,
// whose texts are written in its spelling; the United Kingdom for English.
#include "content/language_flags.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace content {

namespace {

using engine::Rgba8;

constexpr Rgba8 kRed{206, 17, 38, 255}, kWhite{255, 255, 255, 255}, kBlue{0, 36, 125, 255},
    kYellow{255, 196, 0, 255}, kBlack{20, 20, 20, 255}, kGold{255, 206, 0, 255}, kGreen{0, 146, 63, 255},
    kGrey{150, 150, 160, 255}, kRussianBlue{0, 57, 166, 255}, kFrenchBlue{0, 85, 164, 255},
    kSpanishRed{198, 11, 30, 255}, kPortugalGreen{0, 102, 0, 255}, kPortugalRed{255, 0, 0, 255};

using Rule = std::function<Rgba8(float u, float v)>;  // u, v from 0 to 1, v downwards

Rule stripes(Rgba8 a, Rgba8 b, Rgba8 c, bool vertical) {
    return [=](float u, float v) {
        const float t = vertical ? u : v;
        return t < 1.0f / 3 ? a : t < 2.0f / 3 ? b : c;
    };
}

Rgba8 unitedKingdom(float u, float v) {
    // Measured in flag heights from the centre, so the diagonals run corner to corner.
    const float x = (u - 0.5f) * 1.5f, y = v - 0.5f;
    const float diagonal = std::min(std::abs(x - y * 1.5f), std::abs(x + y * 1.5f));
    if (std::abs(x) < 0.06f || std::abs(y) < 0.06f) return kRed;
    if (std::abs(x) < 0.11f || std::abs(y) < 0.11f) return kWhite;
    if (diagonal < 0.04f) return kRed;
    if (diagonal < 0.10f) return kWhite;
    return kBlue;
}

Rgba8 spain(float, float v) { return v < 0.25f || v >= 0.75f ? kSpanishRed : kYellow; }

Rgba8 portugal(float u, float v) {
    // Green at the hoist (two fifths), red beyond; on the border the golden ring of the sphere
    // with the shield in it. Measured in flag heights, so the ring is round.
    constexpr float kBorder = 0.4f;
    const float x = (u - kBorder) * 1.5f, y = v - 0.5f;
    const float r = std::sqrt(x * x + y * y);
    if (std::abs(x) < 0.1f && y > -0.12f && y < 0.12f)
        return std::abs(x) < 0.06f && y > -0.08f && y < 0.08f ? kWhite : kPortugalRed;
    if (r > 0.17f && r < 0.24f) return kYellow;
    return u < kBorder ? kPortugalGreen : kPortugalRed;
}

Rule ruleFor(const std::string& code) {
    if (code == "en") return unitedKingdom;
    if (code == "es") return spain;
    if (code == "fr") return stripes(kFrenchBlue, kWhite, kRed, true);
    if (code == "de") return stripes(kBlack, kRed, kGold, false);
    if (code == "pt-PT") return portugal;
    if (code == "ru") return stripes(kWhite, kRussianBlue, kRed, false);
    return [](float, float) { return kGrey; };
}

engine::ui::SpriteHandle flag(const std::string& code) {
    const Rule rule = ruleFor(code);
    std::vector<Rgba8> pixels(static_cast<std::size_t>(kFlagWidth * kFlagHeight));
    // Textures list their bottom row first; the rules count v from the top.
    for (int y = 0; y < kFlagHeight; ++y)
        for (int x = 0; x < kFlagWidth; ++x)
            pixels[static_cast<std::size_t>((kFlagHeight - 1 - y) * kFlagWidth + x)] =
                rule((static_cast<float>(x) + 0.5f) / kFlagWidth, (static_cast<float>(y) + 0.5f) / kFlagHeight);
    auto texture = engine::Texture::create(kFlagWidth, kFlagHeight, std::move(pixels));
    if (!texture) return nullptr;
    texture->setName("flag_" + code);
    auto sprite = engine::Sprite::whole(texture);
    if (sprite) sprite->setName("flag_" + code);
    return sprite;
}

}  // namespace

std::vector<engine::ui::SpriteHandle> languageFlags(const std::vector<std::string>& codes) {
    std::vector<engine::ui::SpriteHandle> out;
    for (const std::string& code : codes) out.push_back(flag(code));
    return out;
}

}  // namespace content
