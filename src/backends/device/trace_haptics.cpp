// The trace-only haptics stand-in.
#include "backends/device/trace_haptics.h"

namespace backends {

// Leaves one trace line for a pattern when supported, a generic "vibration" line when only the
// fallback applies, otherwise nothing.
void TraceHaptics::play(engine::HapticPattern pattern, bool fallbackToVibration) {
    if (supported_) {
        trace_.emit("haptic", {{"pattern", engine::hapticPatternName(pattern)}});
    } else if (fallbackToVibration) {
        trace_.emit("haptic", {{"pattern", "vibration"}});
    }
}

}  // namespace backends
