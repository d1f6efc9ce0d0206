// Tween helpers for the UI: slider values, graphic colours and opacity, image fill amounts.
// They follow the rules of every tween (see tween.h): a new one never cancels another.
#pragma once

#include "engine_api/math.h"
#include "engine_api/tween.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_graphics.h"

namespace engine::tween {

/// Animates a slider's value (clamped to its range at every step; onValueChanged runs).
TweenHandle sliderValue(ui::Slider& slider, float to, float duration);
/// Animates a graphic's opacity (its colour's alpha).
TweenHandle opacity(ui::Graphic& graphic, float to, float duration);
/// Animates a graphic's whole colour.
TweenHandle color(ui::Graphic& graphic, Color to, float duration);
/// Animates a filled image's fill amount.
TweenHandle fillAmount(ui::Image& image, float to, float duration);

}  // namespace engine::tween
