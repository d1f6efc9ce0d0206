// The world's scheduler: routines, delayed calls and timed destroys. Delayed calls and timed
// destroys wait in due-time queues; routines resume in the order they were started.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/due_queue.h"
#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/routine.h"

namespace engine {

class World;

/// An object or a component to destroy (exactly one is set when it was queued).
struct Removal {
    Ref<Object> object;
    Ref<Component> component;
};

/// Runs what components asked to happen later. Failures follow the world's guard.
class Scheduler {
public:
    explicit Scheduler(World& world);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- routines ---
    /// Starts a routine of `owner` now (it runs to its first wait); empty id when the owner is
    /// not active and enabled.
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(Component& owner, RoutineId id);
    void stopAllRoutines(Component& owner);
    /// Resumes every routine whose wait is over: end-of-frame waits when `endOfFrame`, the others
    /// otherwise. A routine whose body or wait condition throws ends.
    void runRoutines(bool endOfFrame);

    // --- delayed calls ---
    void scheduleCall(Component& owner, CallKey key, std::function<void()> fn, float seconds);
    /// Drops the owner's pending calls, of `key` only when given.
    void cancelCalls(const Component& owner, const CallKey* key);
    bool hasCalls(const Component& owner, const CallKey& key) const;
    /// Runs the calls due by now, earliest first; calls made meanwhile wait for the next frame.
    void runDelayedCalls();

    // --- timed destroys ---
    /// Queues a destroy for `due` (game time).
    void destroyAt(Removal what, double due);
    /// Takes the destroys due by now, earliest first.
    std::vector<Removal> takeDueDestroys();

    /// Drops every routine, call and destroy (the world is going).
    void clear();

private:
    struct RoutineEntry;
    struct DelayedCall {
        Ref<Component> owner;
        const Component* ownerPtr = nullptr;  // to cancel the calls of an owner being destroyed
        CallKey key;
        std::function<void()> fn;
    };

    bool resume(RoutineEntry& e);
    void arm(RoutineWait& w);
    double now() const;

    World& world_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::uint64_t nextRoutineId_ = 1;
    DueQueue<DelayedCall> calls_;
    DueQueue<Removal> destroys_;
};

}  // namespace engine
