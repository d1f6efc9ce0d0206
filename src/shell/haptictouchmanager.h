// HapticTouchManager: the game's one entry point for vibration feedback: the player's vibration
// setting and one haptic pattern per kind of game event.
#pragma once

#include "shell/singleton.h"

/// Class-wide operations on the newest world (World::current()): its store holds the setting
/// "IsHaptic" and its Haptics service plays the patterns. Without a world or a Haptics service
/// nothing vibrates.
class HapticTouchManager : public Singleton<HapticTouchManager> {
public:
    /// The stored "IsHaptic" is not 0 (a missing key reads as 1).
    static bool IsHaptic();
    /// Stores "IsHaptic" as 1 or 0.
    static void IsHaptic(bool value);
    /// The device's answer whether it can play haptic patterns.
    static bool IsHapticAvailable();
    /// Selection pattern.
    static void HapticButton();
    /// Success pattern.
    static void HapticSuccess();
    /// Light impact.
    static void LightHapticTouch();
    /// Medium impact.
    static void MediumHapticTouch();
    /// Heavy impact.
    static void HeavyHapticTouch();
    /// Same as HapticButton.
    void PlayButton();
};
