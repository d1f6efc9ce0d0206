// Records the world keeps for routines, delayed calls and deferred removals.
#pragma once

#include "platform/world.h"

namespace engine {

// Keeps the data for work the world does later. A RoutineEntry owns its coroutine and destroys it
// in its destructor, so two entries must not share a handle.
struct World::RoutineEntry {
    RoutineId id;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    Routine::Handle root;
    std::shared_ptr<RoutineState> state;
    bool running = false;
    bool dead = false;

    ~RoutineEntry() {
        if (root) root.destroy();
    }
};

struct World::DelayedCall {
    Ref<Component> owner;
    const Component* ownerPtr = nullptr;
    CallKey key;
    std::function<void()> fn;
    double due = 0;
    std::uint64_t seq = 0;
};

// World::destroy fills in either the object or the component, not both.
struct World::PendingDestroy {
    Ref<Object> object;
    Ref<Component> component;
    double due = 0;
};

}  // namespace engine
