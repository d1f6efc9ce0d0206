// An input device: something that writes the engine's input model each frame (the window's
// events, a scenario, an autopilot).
#pragma once

namespace engine {

class Input;
struct Time;

/// Something that produces input each frame.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Writes this frame's input; called once per frame at the start of the input phase,
    /// after `Input::beginFrame`, with the clock already advanced to this frame.
    virtual void poll(Input& input, const Time& time) = 0;
};

}  // namespace engine
