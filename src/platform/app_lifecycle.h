// The application's own lifecycle as the game can ask for it: leaving the game from its exit
// screen. The app that runs the frame loop provides it.
#pragma once

namespace engine {

/// Ends the application on request.
///
/// Backend contract: `requestQuit` returns at once; the frame loop finishes the current frame
/// and then stops, as when the player closes the window. Asking twice is the same as once.
/// Main thread only.
class AppLifecycle {
public:
    /// Releases the facility.
    virtual ~AppLifecycle() = default;
    /// Asks the application to end after this frame.
    virtual void requestQuit() = 0;
    /// True once a quit was asked for.
    virtual bool quitRequested() const = 0;
};

}  // namespace engine
