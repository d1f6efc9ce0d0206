// What the page adds around the game on the browser's side: the stored values' folder kept in
// the browser's storage, the frame loop on the animation frame, a hidden tab reported as the
// phone's pause, and the sound unlocked by the first touch.
#pragma once

#include <functional>
#include <string>

namespace backends::web {

/// The folder whose files the browser keeps (IndexedDB) across reloads. Filled from the
/// browser's storage before main runs (the page's loader waits for it); a browser that
/// refuses the storage leaves it empty, and the game then plays from a fresh store.
constexpr const char* kStoredFolder = "/weighin-data";

/// Writes the stored folder back to the browser's storage now (it is also written after every
/// frame that wrote a file in it, every half second, and when the tab is hidden or closed).
void persistStoredFolder();

/// Runs `frame` on every animation frame until it returns false. A hidden tab sends the phone's
/// pause (SDL's will-enter-background) and runs one more frame at once, so the game pauses and
/// stores before the browser may stop the tab; showing it again sends the return to the
/// foreground. Never returns to the caller's frame loop: main ends here and the page goes on.
void runOnAnimationFrames(std::function<bool()> frame);

/// Calls `unlock` once, at the first touch, click or key (the browser allows sound only then).
void onFirstGesture(std::function<void()> unlock);

}  // namespace backends::web
