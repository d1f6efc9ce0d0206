// Gradient: colour and opacity keys blended linearly over 0..1.
#include <algorithm>
#include <cmath>

#include "engine_api/particles.h"

namespace engine {

namespace {
// Samples two independent key lists, one for colour and one for opacity, and joins the results
// into one Color. setKeys filters, clamps and sorts both lists before storing them, and evaluate
// depends on that order because sample walks neighbouring keys in rising time. The two blend
// overloads let the one sample template serve both colours and plain numbers.
Color blend(Color a, Color b, float f) { return Color::lerp(a, b, f); }
float blend(float a, float b, float f) { return lerp(a, b, f); }

// Linear blend of neighbouring keys, flat before the first and after the last.
template <class Key, class Value, class Get>
Value sample(const std::vector<Key>& keys, float t, Value none, Get get) {
    if (keys.empty()) return none;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& hi = keys[i];
        if (t > hi.time) continue;
        const Key& lo = keys[i - 1];
        const float span = hi.time - lo.time;
        // In a sorted list lo.time < t <= hi.time holds here. Keys at 0.2 and 0.6 with t = 0.3
        // give f = 0.1 / 0.4 = 0.25.
        const float f = span > 0 ? (t - lo.time) / span : 1.0f;
        return blend(get(lo), get(hi), f);
    }
    return get(keys.back());
}
}  // namespace

void Gradient::setKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // Dropped before clamping and sorting, since a NaN time would break the sort's ordering. The
    // colour's own alpha is not checked because evaluate overwrites it.
    std::erase_if(colorKeys, [](const GradientColorKey& k) {
        return !std::isfinite(k.time) || !std::isfinite(k.color.r) || !std::isfinite(k.color.g) ||
               !std::isfinite(k.color.b);
    });
    std::erase_if(alphaKeys, [](const GradientAlphaKey& k) { return !std::isfinite(k.time) || !std::isfinite(k.alpha); });
    for (auto& k : colorKeys) k.time = clamp01(k.time);
    for (auto& k : alphaKeys) {
        k.time = clamp01(k.time);
        k.alpha = clamp01(k.alpha);
    }
    // Stability keeps keys of equal time in the order given, so two keys at one time form a hard
    // step.
    std::stable_sort(colorKeys.begin(), colorKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::evaluate(float t) const {
    t = std::isfinite(t) ? clamp01(t) : 0.0f;
    Color c = sample(colorKeys_, t, Color{}, [](const GradientColorKey& k) { return k.color; });
    c.a = sample(alphaKeys_, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

Gradient Gradient::twoKey(Color from, Color to, float alphaFrom, float alphaTo) {
    Gradient g;
    g.setKeys({{from, 0}, {to, 1}}, {{alphaFrom, 0}, {alphaTo, 1}});
    return g;
}

}  // namespace engine
