// The UI system of a world: each frame it runs the immediate-mode GUI pass, hands taps to the
// top-most UI element under them, keeps taps on the UI from steering, and lists what to draw.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine_api/math.h"
#include "engine_api/ref.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/ui_gui.h"

namespace engine {
class World;
class Object;
}  // namespace engine

namespace engine::ui {

/// One thing to draw on the screen, back to front.
struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    /// The element's whole screen rectangle in pixels.
    Rect rect;
    /// The part to draw (a filled image's filled part; the whole rectangle otherwise).
    Rect visible;
    /// The matching part of the sprite (fractions of it); images only.
    Rect uv{0, 0, 1, 1};
    Color color;
    /// Images: the sprite, or null for a plain colour.
    SpriteHandle sprite;
    /// Images: the radius of rounded corners in pixels (0: square).
    float cornerRadius = 0;
    /// Texts: the text, its size in pixels (scaled with the canvas) and its alignment.
    std::string text;
    int fontSizePixels = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// The element's object (for tests and debugging).
    Ref<Object> object;
};

/// The UI of one world. Made on a world, it registers itself as the world's `UiSystem`
/// service (`world.service<ui::UiSystem>()`) and adds its step to the input phase; it must be
/// destroyed before its world.
///
/// The UI step, an input system that runs after the input source has polled:
///   1. GUI pass: the onGUI hook of every active and enabled GuiComponent, in creation order.
///      Immediate-mode buttons take this frame's screen taps that land in them and scripted
///      taps that name them; the list of drawn buttons is kept for the renderer.
///   2. Scripted taps on named buttons (`Input::buttonTaps`): the first active button whose
///      object has the name runs as if tapped; an unknown name is logged.
///   3. Screen taps (`Input::screenTaps`): each goes to the top-most blocking element under
///      it (canvases by sorting order, then in drawing order: parents under children, earlier
///      siblings under later ones). The tap runs the nearest button on that element's object
///      or its parents when that button is interactable. A tap on any blocking element is
///      taken by the UI; a tap on nothing goes on to the game.
///   4. A press that went down over a blocking element, or this frame's tap on one, marks the
///      pointer as the UI's (`Input::consumePointer`): it does not steer until it is released.
/// Button actions run after the walk over the UI, so they may change the UI freely.
class UiSystem {
public:
    explicit UiSystem(World& world);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The screen size in pixels that canvases and immediate-mode buttons are laid out for:
    /// the world's Screen (see screen.h), unless a size was set here.
    Vec2 screenSize() const;
    /// The size screen-scaled canvases take their scale factor from: the world Screen's view
    /// area (on a wide screen the tall column the game is made for, so the UI keeps the size
    /// it has there while it spreads over the whole screen), or the size set here.
    Vec2 scaleBasis() const;
    /// Lays the UI out for this size instead of the world's Screen (off-screen renders, tests);
    /// a side that is not positive is refused with a log line.
    void setScreenSize(Vec2 pixels);
    /// Follows the world's Screen again.
    void useWorldScreen() { screenOverride_.reset(); }

    /// True when the pointer is over a blocking UI element this frame, or its current press
    /// belongs to the UI. Game code that reads the pointer itself can test this.
    bool pointerOverUi() const;
    /// The top-most blocking UI element under a screen point (an immediate-mode button of
    /// this frame counts, and yields null here), or null.
    Object* raycast(Vec2 point) const;
    /// The button a tap at `point` would reach, or null (also null when the top-most element
    /// under the point has no button).
    Button* buttonAt(Vec2 point) const;

    /// What the canvases show now, back to front (immediate-mode buttons not included).
    std::vector<UiDrawItem> drawList() const;
    /// The immediate-mode buttons drawn in this frame's GUI pass, in drawing order.
    const std::vector<ImmediateButton>& immediateButtons() const { return immediate_; }

    /// Runs the UI step now (the world calls it in the input phase).
    void step();

private:
    friend class Gui;
    struct Target;
    std::vector<Target> collectTargets() const;
    const Target* topTarget(const std::vector<Target>& targets, Vec2 point) const;
    bool immediateButton(Component& owner, Rect rect, const std::string& text, const GuiStyle* style);
    void runGuiPass();

    World& world_;
    int systemId_ = 0;
    std::optional<Vec2> screenOverride_;
    std::vector<ImmediateButton> immediate_;
    // This frame's taps not yet taken, while the step runs.
    std::vector<Vec2> openScreenTaps_;
    std::vector<std::string> openNamedTaps_;
    bool pointerOverUi_ = false;
};

}  // namespace engine::ui
