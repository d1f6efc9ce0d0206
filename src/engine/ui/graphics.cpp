// Images, canvas texts and 3D texts: clamped fill and opacity, traced text changes.
#include <algorithm>
#include <cmath>

#include "engine_api/object.h"
#include "engine_api/trace.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/world.h"

namespace engine::ui {

namespace {

float clampFraction(float v) { return std::isnan(v) ? 0.0f : clamp01(v); }

void traceText(const Component& c, const std::string& text) {
    // Texts a scene or template is built with are its configuration; only play is traced.
    World& w = c.world();
    if (!w.building()) w.trace().emit("text", {{"obj", c.name()}, {"text", text}});
}

}  // namespace

void Graphic::setOpacity(float a) { color_.a = clampFraction(a); }

void Image::setFillAmount(float amount) { fillAmount_ = clampFraction(amount); }

Rect Image::visibleRect(const Rect& full) const {
    if (type != ImageType::Filled) return full;
    Rect r = full;
    if (fillMethod == FillMethod::Horizontal) {
        r.width = full.width * fillAmount_;
        if (fillOrigin == FillOrigin::RightOrBottom) r.x = full.xMax() - r.width;
    } else {
        r.height = full.height * fillAmount_;
        if (fillOrigin == FillOrigin::RightOrBottom) r.y = full.yMax() - r.height;
    }
    return r;
}

Rect Image::visibleUv() const { return visibleRect({0, 0, 1, 1}); }

void Text::setText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    traceText(*this, text_);
}

void Text::setFontSize(int size) { fontSize_ = std::max(1, size); }

void Text3D::setText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    traceText(*this, text_);
}

void Text3D::setFontSize(int size) { fontSize_ = std::max(1, size); }

}  // namespace engine::ui
