// The page's haptics through navigator.vibrate.
#include "backends/web/web_haptics.h"

#include <emscripten.h>

EM_JS(int, weighin_haptics_available, (), {
    return typeof navigator.vibrate === "function" ? 1 : 0;
});

EM_JS(void, weighin_haptics_vibrate, (int on, int off, int again), {
    // Before the first touch the browser refuses, and says so in its console.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    try {
        navigator.vibrate(again > 0 ? [on, off, again] : on);
    } catch (e) {
        // A vibration that cannot be felt is nothing the game needs to hear of.
    }
});

namespace backends::web {

WebHaptics::Vibration WebHaptics::vibrationOf(engine::HapticPattern pattern) {
    switch (pattern) {
        case engine::HapticPattern::Selection: return {10};
        case engine::HapticPattern::Success: return {30, 60, 30};
        case engine::HapticPattern::LightImpact: return {15};
        case engine::HapticPattern::MediumImpact: return {25};
        case engine::HapticPattern::HeavyImpact: return {40};
    }
    return {10};
}

bool WebHaptics::isSupported() const { return weighin_haptics_available() != 0; }

void WebHaptics::play(engine::HapticPattern pattern, bool fallbackToVibration) {
    record_.play(pattern, fallbackToVibration);
    // The patterns are themselves vibrations here: with the call there is no plainer fallback,
    // and without it nothing can play.
    if (!isSupported()) return;
    const Vibration v = vibrationOf(pattern);
    weighin_haptics_vibrate(v.on, v.off, v.again);
}

}  // namespace backends::web
