// The one test world every fixture builds on: class-wide state reset before the world is made
// and after it is gone, and a headless World over an in-memory store, its trace kept in memory
// and its console quiet. Fixtures add their scene's helpers on top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>


#include "engine/memory_prefs.h"
#include "engine_api/class_state.h"
#include "engine_api/ref.h"
#include "engine_api/world.h"

namespace app {
class GameWorld;
}

namespace testworld {

/// The fixed step most tests run on.
constexpr double kStep = 1.0 / 60.0;

/// What a test world is made from.
struct Setup {
    engine::WorldOptions options{};
    engine::Settings settings{};
    std::unique_ptr<engine::Prefs> prefs{};  ///< an in-memory store when empty
    bool keepTrace = true;                   ///< the trace's lines kept for the test to read
};

/// Owns a test's world, as a unique_ptr would (empty until opened, `->` and `*` reach the World).
/// `Owner` is what holds the World: the engine's World itself, or a type built with the same
/// arguments that holds one behind `world()` (the application's GameWorld).
template <class Owner = engine::World>
class BasicTestWorld {
public:
    BasicTestWorld() = default;
    explicit BasicTestWorld(Setup setup) { open(std::move(setup)); }
    ~BasicTestWorld() { reset(); }
    BasicTestWorld(const BasicTestWorld&) = delete;
    BasicTestWorld& operator=(const BasicTestWorld&) = delete;
    // Moving hands the world over; the emptied handle resets nothing when it goes.
    BasicTestWorld(BasicTestWorld&& other) noexcept : owner_(std::move(other.owner_)) {}
    BasicTestWorld& operator=(BasicTestWorld&& other) noexcept {
        if (this != &other) {
            reset();
            owner_ = std::move(other.owner_);
        }
        return *this;
    }

    /// Takes down any world held, resets class-wide state, and makes a new world.
    void open(Setup setup = {}) {
        reset();
        engine::ClassStateReset::resetAll();
        std::unique_ptr<engine::Prefs> prefs =
            setup.prefs ? std::move(setup.prefs) : std::make_unique<engine::MemoryPrefs>();
        owner_ = std::make_unique<Owner>(setup.options, std::move(prefs), std::move(setup.settings));
        world().trace().keepInMemory(setup.keepTrace);
        world().log().setConsole(false);
    }
    /// Takes the world down, then resets class-wide state (nothing when no world is held).
    void reset() {
        if (!owner_) return;
        owner_.reset();
        engine::ClassStateReset::resetAll();
    }

    explicit operator bool() const { return owner_ != nullptr; }
    // Const as a unique_ptr is: a const handle still reaches a world the test may change.
    Owner& owner() const { return *owner_; }
    engine::World& world() const {
        if constexpr (std::is_same_v<Owner, engine::World>)
            return *owner_;
        else
            return owner_->world();
    }
    engine::World* get() const { return owner_ ? &world() : nullptr; }
    engine::World* operator->() const { return &world(); }
    engine::World& operator*() const { return world(); }

    void step(int frames = 1, double dt = kStep) {
        for (int i = 0; i < frames; ++i) world().step(dt);
    }

private:
    std::unique_ptr<Owner> owner_;
};

/// A test world over the engine's World.
using TestWorld = BasicTestWorld<>;
/// A test world over the application's GameWorld (include "app/game_world.h" to use it).
using TestGame = BasicTestWorld<app::GameWorld>;

/// A test world with the given seed.
inline TestWorld makeWorld(std::uint64_t seed = 1) {
    Setup setup;
    setup.options.seed = seed;
    return TestWorld(std::move(setup));
}

/// Destroys every root object (and so every object) at once, as the game does when it shuts
/// down, so that a package a test made can be taken down after the objects that use it.
inline void destroyRootObjects(engine::World& w) {
    std::vector<engine::Ref<engine::Object>> roots;
    for (engine::Object* o : w.allObjects())
        if (!o->parent()) roots.emplace_back(o);
    for (auto& r : roots)
        if (engine::Object* o = r.get()) w.destroyImmediate(*o);
}

/// Runs frames of `step` seconds until `done` holds or `seconds` of game time have passed;
/// true when `done` held.
inline bool runUntil(engine::World& w, const std::function<bool()>& done, double seconds, double step = kStep) {
    const double end = w.time().time + seconds;
    while (w.time().time < end) {
        if (done()) return true;
        w.step(step);
    }
    return done();
}

/// True when the object called `name` is there and active in the hierarchy.
inline bool shown(engine::World& w, const std::string& name) {
    engine::Object* o = w.find(name);
    return o && o->activeInHierarchy();
}

/// True when an error line containing `text` was logged.
inline bool loggedError(engine::World& w, const std::string& text) {
    for (const auto& l : w.trace().linesOf("log"))
        if (l.value("level", "") == "error" && l.value("msg", "").find(text) != std::string::npos) return true;
    return false;
}

}  // namespace testworld
