// The page's haptics: the game's patterns played through the browser's vibration call.
#pragma once

#include "platform/haptics.h"

namespace backends::web {

/// Plays each pattern as a short vibration (`navigator.vibrate`), stronger patterns longer, where
/// the browser has the call; without it the page has no haptics at all, so nothing plays, with or
/// without the fallback. Browsers refuse vibration before the player first touched the page, so
/// none is asked for until then. Every pattern is also handed to `record` (the trace's stand-in).
class WebHaptics final : public engine::Haptics {
public:
    /// `record` must outlive it.
    explicit WebHaptics(engine::Haptics& record) : record_(record) {}

    bool isSupported() const override;
    void play(engine::HapticPattern pattern, bool fallbackToVibration) override;

    /// The vibration of `pattern`: on and off times in milliseconds, as navigator.vibrate takes them.
    struct Vibration {
        int on;
        int off = 0;
        int again = 0;  // a second pulse after `off`, 0 for none
    };
    static Vibration vibrationOf(engine::HapticPattern pattern);

private:
    engine::Haptics& record_;
};

}  // namespace backends::web
