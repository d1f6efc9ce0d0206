// The input model: the primary pointer, the horizontal pointer axis, taps on named buttons,
// and application focus and pause changes. A source (SDL, a scenario, an autopilot) fills it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/time.h"

namespace engine {

/// This frame's input. Sources write it in the input phase; components read it.
class Input {
public:
    /// True while the primary button or finger is held.
    bool getMouseButton(int button) const { return button == 0 && held_; }
    /// True in the frame the primary pointer went down / up.
    bool getMouseButtonDown(int button) const { return button == 0 && down_; }
    bool getMouseButtonUp(int button) const { return button == 0 && up_; }
    /// "Mouse X": horizontal pointer motion this frame in pixels times the sensitivity.
    /// Any other axis name reads 0.
    float getAxis(const std::string& name) const { return name == "Mouse X" ? mouseX_ : 0.0f; }
    /// Pointer position in screen pixels (origin top left).
    Vec2 pointerPosition() const { return pointer_; }
    /// Buttons tapped by name this frame (scripted input names them directly).
    const std::vector<std::string>& buttonTaps() const { return buttonTaps_; }
    /// Taps at screen positions this frame, for the UI to hit-test.
    const std::vector<Vec2>& screenTaps() const { return screenTaps_; }

    // --- for input sources ---
    /// Clears the per-frame parts (edges, motion, taps); `held` carries over.
    void beginFrame();
    void setHeld(bool held);
    /// Adds horizontal pointer motion in pixels for this frame.
    void addMotionX(float pixels) { mouseX_ += pixels * sensitivity_; }
    void setPointerPosition(Vec2 p) { pointer_ = p; }
    void tapButton(std::string name) { buttonTaps_.push_back(std::move(name)); }
    void tapScreen(Vec2 p) { screenTaps_.push_back(p); }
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
    float mouseX_ = 0;
    float sensitivity_ = 0.1f;
    Vec2 pointer_;
    std::vector<std::string> buttonTaps_;
    std::vector<Vec2> screenTaps_;
    std::optional<bool> focus_, pause_;
};

/// Something that produces input each frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Writes this frame's input; called once per frame at the start of the input phase,
    /// after `Input::beginFrame`, with the clock already advanced to this frame.
    virtual void poll(Input& input, const Time& time) = 0;
};

}  // namespace engine
