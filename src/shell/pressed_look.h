// PressedLook: a button shows that it is held: its picture darkens while the player's finger
// is down on it, and comes back when the finger lifts or slides off.
#pragma once

#include "engine_api/math.h"
#include "engine_api/component.h"

/// On a button's object, next to its Image.
class PressedLook : public engine::Component {
public:
    /// How much of its colour the picture keeps while pressed.
    float pressedShade = 0.75f;
    /// True while the button is drawn pressed.
    bool pressed() const { return pressed_; }

protected:
    void update() override;
    void onDisable() override;

private:
    void show(bool pressed);
    bool pressed_ = false;
    engine::Color normal_;
};
