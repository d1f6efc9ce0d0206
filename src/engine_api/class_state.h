// Class-wide state that a fresh run starts from: a class with class-wide fields registers how to
// put them back to their first values, and whoever starts a fresh run (each test) resets them all.
#pragma once

#include <vector>

namespace engine {

/// One class's reset of its class-wide fields, registered when the program starts. Declare it
/// next to the fields, so that every program that can reach them registers it:
///
///     static void resetClassState();
///     static inline const engine::ClassStateReset classStateReset{&resetClassState};
///
/// A class-wide engine::Ref needs no reset: it reads null once its target is gone.
class ClassStateReset {
public:
    using Reset = void (*)();

    /// Adds `reset` to those resetAll() runs.
    explicit ClassStateReset(Reset reset) { resets().push_back(reset); }
    ClassStateReset(const ClassStateReset&) = delete;
    ClassStateReset& operator=(const ClassStateReset&) = delete;

    /// Runs every registered reset, in the order they were registered. Call it on the main
    /// thread with no world running.
    static void resetAll() {
        for (Reset reset : resets()) reset();
    }

private:
    static std::vector<Reset>& resets() {
        static std::vector<Reset> all;
        return all;
    }
};

}  // namespace engine
