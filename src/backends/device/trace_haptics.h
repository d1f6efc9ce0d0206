// The desktop stand-in for the phone's vibration motor: every pattern played is written to the
// trace instead of being felt.
#pragma once

#include "platform/haptics.h"
#include "engine_api/trace.h"

namespace backends {

/// Records `{"ev":"haptic","pattern":"medium"}` for each pattern played. A stand-in made without
/// support records only the plain vibration of a fallback (`"pattern":"vibration"`).
class TraceHaptics final : public engine::Haptics {
public:
    /// Writes to `trace`, which must outlive the stand-in; `supported` is the device's answer.
    explicit TraceHaptics(engine::Trace& trace, bool supported = true) : trace_(trace), supported_(supported) {}

    bool isSupported() const override { return supported_; }
    void play(engine::HapticPattern pattern, bool fallbackToVibration) override;

private:
    engine::Trace& trace_;
    bool supported_;
};

}  // namespace backends
