// The input model: the primary pointer, the horizontal pointer axis, taps on named buttons,
// and application focus and pause changes. A source (SDL, a scenario, an autopilot) fills it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine_api/math.h"
#include "engine_api/time.h"
#include "platform/input_source.h"

namespace engine {

/// This frame's input. Sources write it in the input phase; components read it.
class Input {
public:
    /// True while the primary button or finger is held (false while the UI owns the press).
    bool getMouseButton(int button) const { return button == 0 && held_ && !consumed_; }
    /// True in the frame the primary pointer went down / up (false while the UI owns the press).
    bool getMouseButtonDown(int button) const { return button == 0 && down_ && !consumed_; }
    bool getMouseButtonUp(int button) const { return button == 0 && up_ && !consumed_; }
    /// "Mouse X": horizontal pointer motion this frame in pixels times the sensitivity
    /// (0 while the UI owns the press). Any other axis name reads 0.
    float getAxis(const std::string& name) const { return name == "Mouse X" && !consumed_ ? mouseX_ : 0.0f; }
    /// True when the UI has taken the current press (it went down or tapped on a UI element):
    /// until the pointer is released the buttons read as up and the axis as 0, so a tap on a
    /// button does not also steer.
    bool pointerConsumed() const { return consumed_; }
    /// True while the primary button or finger is held, whoever owns the press (the UI included).
    bool pointerHeld() const { return held_; }
    /// Gives the current press (or this frame's tap) to the UI; called by the UI step.
    void consumePointer() { consumed_ = true; }
    /// Pointer position in screen pixels (origin top left).
    Vec2 pointerPosition() const { return pointer_; }
    /// Buttons tapped by name this frame (scripted input names them directly).
    const std::vector<std::string>& buttonTaps() const { return buttonTaps_; }
    /// Taps at screen positions this frame, for the UI to hit-test.
    const std::vector<Vec2>& screenTaps() const { return screenTaps_; }
    /// True in the frame the platform's back action came (a phone's back button, Escape in a
    /// window, a scripted back).
    bool backPressed() const { return back_; }

    // --- for input sources ---
    /// Clears the per-frame parts (edges, motion, taps); `held` carries over, and so does the
    /// UI's claim on a press that is still held.
    void beginFrame();
    void setHeld(bool held);
    /// Adds horizontal pointer motion in pixels for this frame.
    void addMotionX(float pixels) { mouseX_ += pixels * sensitivity_; }
    void setPointerPosition(Vec2 p) { pointer_ = p; }
    void tapButton(std::string name) { buttonTaps_.push_back(std::move(name)); }
    void tapScreen(Vec2 p) { screenTaps_.push_back(p); }
    /// Reports the platform's back action for this frame.
    void pressBack() { back_ = true; }
    /// A focus or pause change to deliver to the components this frame.
    void setFocusChange(bool focused) { focus_ = focused; }
    void setPauseChange(bool paused) { pause_ = paused; }
    std::optional<bool> focusChange() const { return focus_; }
    std::optional<bool> pauseChange() const { return pause_; }
    /// Axis units per pixel of motion.
    void setSensitivity(float s) { sensitivity_ = s; }
    float sensitivity() const { return sensitivity_; }

private:
    bool held_ = false, down_ = false, up_ = false;
    bool consumed_ = false;  // the UI owns the press until the pointer is up at a frame start
    bool back_ = false;
    float mouseX_ = 0;
    float sensitivity_ = 0.1f;
    Vec2 pointer_;
    std::vector<std::string> buttonTaps_;
    std::vector<Vec2> screenTaps_;
    std::optional<bool> focus_, pause_;
};

}  // namespace engine
