// The frame loop's failure policy in one place: game code that throws anything is reported with
// what was running, and the caller goes on. Nothing thrown by a hook, a system, a routine, a
// delayed call, a tween, a listener or a drained ad event ever crosses the frame loop.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

/// Where a guarded failure goes: what was running ("update of Player") and the error text.
using FailureReporter = std::function<void(const std::string& what, const std::string& error)>;

/// The text of the exception being handled: its `what()`, or "unknown exception" for a throw of
/// any other type (`throw 42`). Call only inside a catch block.
inline std::string currentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

/// The one log line of a failure: "<what> failed: <error>".
inline std::string failureLine(const std::string& what, const std::string& error) {
    return what + " failed: " + error;
}

/// Runs `work`. When it throws, of whatever type, `onFailure(errorText)` is called and the answer
/// is false; nothing propagates. The guard costs nothing while nothing throws, so it may wrap
/// every call; in a tight loop, put the try outside the loop and call currentErrorText() in the
/// catch instead.
template <class Work, class OnFailure>
bool guard(Work&& work, OnFailure&& onFailure) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        onFailure(currentErrorText());
        return false;
    }
}

}  // namespace engine
