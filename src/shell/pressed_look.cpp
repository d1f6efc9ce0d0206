// The press is the UI's (the input reads it as taken), the finger is still down and it is over
// this button. The UI keeps its claim through the frame the finger lifts in (that frame's tap is
// the UI's), so the claim alone would show the button held one frame too long.
#include "shell/pressed_look.h"

#include "engine_api/input.h"
#include "engine_api/ui.h"
#include "engine_api/ui_system.h"
#include "engine_api/world.h"

void PressedLook::update() {
    const engine::Input& input = world().input();
    bool down = false;
    if (input.pointerConsumed() && input.pointerHeld())
        if (const auto* ui = world().service<engine::ui::UiSystem>())
            down = engine::ui::screenRect(object(), ui->screenSize()).contains(input.pointerPosition());
    if (down != pressed_) show(down);
}

void PressedLook::onDisable() {
    if (pressed_) show(false);
}

void PressedLook::show(bool pressed) {
    auto* image = object().getComponent<engine::ui::Image>();
    if (image == nullptr) return;
    if (pressed) {
        normal_ = image->color();
        image->setColor({normal_.r * pressedShade, normal_.g * pressedShade, normal_.b * pressedShade, normal_.a});
    } else {
        image->setColor(normal_);
    }
    pressed_ = pressed;
}
