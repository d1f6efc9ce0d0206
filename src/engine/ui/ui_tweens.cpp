// Tween helpers for sliders, graphics and filled images, over the world's tweens.
#include "engine_api/ui_tweens.h"

#include "engine_api/object.h"
#include "engine_api/world.h"

namespace engine::tween {

// Each helper hands the world's tweens a getter, a setter, a target and a duration. The closures
// hold a raw pointer, valid only while the component lives; the Ref passed beside them tracks that
// lifetime. Slider steps go through setValue, so they notify listeners whenever the clamped value
// changes.
TweenHandle sliderValue(ui::Slider& slider, float to, float duration) {
    ui::Slider* s = &slider;
    return slider.world().tweens().value(
        Ref<Tracked>(s), [s] { return s->value(); }, [s](float v) { s->setValue(v); }, to, duration);
}

TweenHandle opacity(ui::Graphic& graphic, float to, float duration) {
    ui::Graphic* g = &graphic;
    return graphic.world().tweens().value(
        Ref<Tracked>(g), [g] { return g->opacity(); }, [g](float a) { g->setOpacity(a); }, to, duration);
}

// Writes the whole colour, alpha included, so it competes with an opacity tween running on the
// same graphic.
TweenHandle color(ui::Graphic& graphic, Color to, float duration) {
    ui::Graphic* g = &graphic;
    return graphic.world().tweens().value(
        Ref<Tracked>(g), [g] { return g->color(); }, [g](Color c) { g->setColor(c); }, to, duration);
}

TweenHandle fillAmount(ui::Image& image, float to, float duration) {
    ui::Image* i = &image;
    return image.world().tweens().value(
        Ref<Tracked>(i), [i] { return i->fillAmount(); }, [i](float f) { i->setFillAmount(f); }, to, duration);
}

}  // namespace engine::tween
