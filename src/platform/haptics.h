// Haptics: the device's vibration patterns (selection, success and three impact strengths),
// played by kind. Desktop runs record them in the trace instead of vibrating.
#pragma once

namespace engine {

/// The patterns a haptics backend offers.
enum class HapticPattern {
    Selection,     ///< a light tick for a selection change (buttons)
    Success,       ///< the notification pattern for a success
    LightImpact,   ///< a light tap
    MediumImpact,  ///< a medium tap
    HeavyImpact,   ///< a heavy tap
};

/// The pattern's name as the trace writes it: "selection", "success", "light", "medium" or "heavy".
constexpr const char* hapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection: return "selection";
        case HapticPattern::Success: return "success";
        case HapticPattern::LightImpact: return "light";
        case HapticPattern::MediumImpact: return "medium";
        case HapticPattern::HeavyImpact: return "heavy";
    }
    return "unknown";
}

/// The device's vibration motor, found through `World::service<Haptics>()`.
///
/// What a backend must do: answer whether the device can play haptic patterns; play a pattern
/// at once without blocking the frame; on a device without haptic patterns, play a plain
/// vibration instead only when `fallbackToVibration` is true, and otherwise do nothing. Every
/// call comes from the main thread; the backend never calls back into the game.
class Haptics {
public:
    virtual ~Haptics() = default;
    /// True when the device can play haptic patterns.
    virtual bool isSupported() const = 0;
    /// Plays `pattern` (or, without support, a plain vibration when `fallbackToVibration`).
    virtual void play(HapticPattern pattern, bool fallbackToVibration) = 0;
};

}  // namespace engine
