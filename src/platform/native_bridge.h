// Native messages: a static method of a named class on the application's native side (the
// Android activity on a phone) called with one text. Desktop runs record the call instead.
#pragma once

#include <string>

namespace engine {

/// The application's native side, found through `World::service<NativeBridge>()`.
///
/// What a backend must do: call the static method `method` of the class `className` with the one
/// text argument, at once and without blocking the frame; a class or method that does not exist
/// is logged and otherwise ignored, never thrown. Every call comes from the main thread; the
/// backend never calls back into the game.
class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    /// Calls `className.method(text)` on the native side.
    virtual void callStatic(const std::string& className, const std::string& method, const std::string& text) = 0;
};

}  // namespace engine
