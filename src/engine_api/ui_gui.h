// The immediate-mode GUI: components draw buttons in screen pixels for one frame from their
// onGUI hook, and a button reports true in the frame it is tapped.
#pragma once

#include <string>
#include <vector>

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/ref.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_graphics.h"

namespace engine::ui {

/// The look of an immediate-mode control.
struct GuiStyle {
    /// The look in one state.
    struct State {
        /// Background picture; null for none.
        SpriteHandle background;
        Color textColor{1, 1, 1, 1};
    };
    /// The look when not pressed.
    State normal;
    /// Label size in pixels.
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

/// One immediate-mode button drawn this frame, for the renderer.
struct ImmediateButton {
    /// Where, in screen pixels.
    Rect rect;
    /// The label (may be empty).
    std::string text;
    /// The style it was drawn with (a copy: the caller's style may change later).
    GuiStyle style;
    /// The name a scripted tap uses: the label, or the drawing object's name when the label is empty.
    std::string name;
    /// It was tapped this frame.
    bool tapped = false;
};

class UiSystem;

/// What an onGUI hook draws with. Valid only during the hook.
class Gui {
public:
    /// The screen size in pixels.
    Vec2 screenSize() const;
    float screenWidth() const { return screenSize().x; }
    float screenHeight() const { return screenSize().y; }
    /// Draws a button at `rect` (screen pixels) for this frame. True when a tap of this frame
    /// landed inside it, or a scripted tap named it; such a tap is taken by this button and
    /// reaches nothing else. Immediate-mode buttons are over every canvas.
    bool button(Rect rect, const std::string& text, const GuiStyle* style = nullptr);

private:
    friend class UiSystem;
    Gui(UiSystem& system, Component& owner) : system_(system), owner_(owner) {}
    UiSystem& system_;
    Component& owner_;
};

/// A component with an immediate-mode GUI pass. Its onGUI runs once each frame while it is
/// active and enabled, during the UI step of the input phase (see UiSystem).
class GuiComponent : public Component {
protected:
    friend class UiSystem;
    /// Draws this frame's controls.
    virtual void onGUI(Gui& gui) = 0;
};

}  // namespace engine::ui
