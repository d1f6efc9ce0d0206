// UI controls: buttons with tap actions and sliders with a value clamped to their range.
#pragma once

#include "engine_api/component.h"
#include "engine_api/ref.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_event.h"

namespace engine::ui {

/// A control the player can tap. Its own rectangle blocks taps even without a graphic.
class Selectable : public Component {
public:
    /// While false the control still blocks taps that land on it but does nothing with them.
    bool interactable = true;
    /// True when a tap now would reach it: active, enabled and interactable.
    bool isInteractable() const { return isActiveAndEnabled() && interactable; }
};

/// A button. A tap that lands on it (or on a graphic of an object below it without a button
/// of its own) runs `onClick`.
class Button : public Selectable {
public:
    /// The tap actions: scene-bound ones and run-time ones (see UiEvent).
    UiEvent<> onClick;

    /// Runs the tap as if the player had tapped the button: when it is interactable, traces
    /// {"ev":"tap","button":name} and runs every action, each guarded on its own (a failing
    /// action is logged and the others still run). Returns whether the actions ran.
    bool click();
};

/// A slider: a value within [minValue, maxValue], shown by a fill rectangle.
class Slider : public Selectable {
public:
    /// Runs with the new value each time the value changes.
    UiEvent<float> onValueChanged;
    /// The rectangle that shows the value: it spans from the start of its parent to the
    /// normalized value (its anchors are set, along x, or along y for a vertical slider, from
    /// the bottom up). Optional; null for none.
    RectTransform* fillRect() const { return fillRect_.get(); }
    void setFillRect(RectTransform* rect);
    bool vertical() const { return vertical_; }
    void setVertical(bool on);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    /// Sets the range; a reversed range is put in order. The value is clamped to the new range.
    void setRange(float minValue, float maxValue);
    void setMinValue(float v) { setRange(v, max_); }
    void setMaxValue(float v) { setRange(min_, v); }
    /// Round every value to a whole number.
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool on);

    float value() const { return value_; }
    /// Sets the value clamped to the range (rounded when `wholeNumbers`); NaN counts as the
    /// minimum. Runs `onValueChanged` when the stored value changes.
    void setValue(float v);
    /// Sets the value without running `onValueChanged`.
    void setValueWithoutNotify(float v);
    /// The value as a fraction of the range, 0..1 (0 for an empty range).
    float normalizedValue() const;
    void setNormalizedValue(float t);

private:
    float clampToRange(float v) const;
    void store(float v, bool notify);
    void updateFill();

    Ref<RectTransform> fillRect_;
    float min_ = 0, max_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
    bool vertical_ = false;
};

}  // namespace engine::ui
