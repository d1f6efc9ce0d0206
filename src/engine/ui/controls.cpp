// Buttons run their tap actions one by one; sliders keep their value inside their range.
#include <cmath>

#include "engine_api/object.h"
#include "engine_api/trace.h"
#include "engine_api/ui_controls.h"
#include "engine_api/world.h"

namespace engine::ui {

// Runs a button's tap actions and keeps a slider's value, range and fill picture in step. A tap is
// traced before its actions run, so the trace shows the tap ahead of anything the actions emit.
// The slider's range, whole-number and value setters all end in store, which clamps, saves,
// redraws the fill and only then notifies.
bool Button::click() {
    if (!isInteractable()) return false;
    World& w = world();
    w.trace().emit("tap", {{"button", name()}});
    // A failing action must not keep the others from running, nor cross the frame loop.
    onClick.forEachAction([&](const UiEvent<>::Action& action) {
        w.guarded([&] { return "tap action of " + name(); }, action);
    });
    return true;
}

void Slider::setRange(float minValue, float maxValue) {
    if (std::isnan(minValue) || std::isnan(maxValue)) {
        world().log().error("slider " + name() + ": range with NaN ignored");
        return;
    }
    // Swapped ends are accepted: setRange(10, 0) gives the range 0 to 10. The old value is then
    // stored again, so narrowing the range can move it and notify.
    min_ = std::min(minValue, maxValue);
    max_ = std::max(minValue, maxValue);
    store(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    store(value_, true);
}

float Slider::clampToRange(float v) const {
    if (std::isnan(v)) v = min_;
    v = std::clamp(v, min_, max_);
    if (!wholeNumbers_) return v;
    // A range with no whole number inside keeps its minimum.
    const float lo = std::ceil(min_), hi = std::floor(max_);
    // Rounding can leave the range, hence the second clamp: in 0.5 to 3.5, a value of 3.5 rounds
    // to 4 and comes back to 3.
    return lo > hi ? min_ : std::clamp(std::round(v), lo, hi);
}

void Slider::setValue(float v) { store(v, true); }

void Slider::setValueWithoutNotify(float v) { store(v, false); }

void Slider::store(float v, bool notify) {
    const float clamped = clampToRange(v);
    const bool changed = clamped != value_;
    // Saved before the actions run, so an action that reads the slider sees the new value.
    value_ = clamped;
    updateFill();
    if (changed && notify) {
        onValueChanged.forEachAction([&](const UiEvent<float>::Action& action) {
            world().guarded([&] { return "value action of " + name(); }, [&] { action(value_); });
        });
    }
}

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) t = 0;
    setValue(lerp(min_, max_, clamp01(t)));
}

void Slider::setFillRect(RectTransform* rect) {
    fillRect_ = rect;
    updateFill();
}

void Slider::setVertical(bool on) {
    vertical_ = on;
    updateFill();
}

void Slider::updateFill() {
    RectTransform* fill = fillRect_.get();
    if (!fill) return;
    const float t = normalizedValue();
    if (vertical_) {  // fills from the bottom up
        // Anchor y grows downwards: at t = 0.25 the fill spans 0.75 to 1, the lowest quarter.
        fill->anchorMin = {0, 1 - t};
        fill->anchorMax = {1, 1};
    } else {
        fill->anchorMin = {0, 0};
        fill->anchorMax = {t, 1};
    }
}

}  // namespace engine::ui
