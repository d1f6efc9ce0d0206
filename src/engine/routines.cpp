// The world's routine scheduler and delayed calls.
#include <algorithm>

#include "engine/world_internal.h"

namespace engine {

namespace {
// Runs routines owned by components: startRoutine() takes one to its first wait, and runRoutines()
// resumes those whose wait is over, in the order they were started. EndOfFrame waits are served in
// the pass with endOfFrame set, the other kinds in the pass without it. Stopping marks an entry
// dead but leaves it in routines_ until the end of a runRoutines() pass, so the index of a running
// walk stays good. Delayed calls are kept apart from this, in calls_.
constexpr double kClockEpsilon = 1e-6;
}

RoutineId World::startRoutine(Component& owner, Routine routine) {
    if (!owner.enableDelivered_) {
        log_.error("Routine couldn't be started because " + owner.name() + " is inactive");
        return {};
    }
    Routine::Handle h = routine.release();
    if (!h) return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = RoutineId{nextRoutineId_++};
    entry->owner = &owner;
    entry->ownerRef = Ref<Component>(&owner);
    entry->root = h;
    entry->state = std::make_shared<RoutineState>();
    // `root` is the handle that gets destroyed and `current` the one that gets resumed; they start
    // out the same. The promise shares this state, through which the routine's wait, end and error
    // are read.
    entry->state->current = h;
    h.promise().state = entry->state;
    // Refers to the entry on the heap, so it stays good if the routine starts others and routines_
    // grows.
    RoutineEntry& e = *entry;
    RoutineId id = e.id;
    routines_.push_back(std::move(entry));
    resumeEntry(e);  // runs to its first wait now
    return id;
}

bool World::resumeEntry(RoutineEntry& e) {
    // A coroutine may be destroyed only while suspended. While this flag is set, the stop methods
    // just mark the entry dead, and the destroying is done below after resume() returns.
    e.running = true;
    // Nothing of the last wait, such as its armed flag, may carry over into the next.
    e.state->wait = {};
    e.state->current.resume();
    e.running = false;
    if (e.state->error) {
        // The routine body threw; the coroutine kept the exception. Same policy as every phase.
        guarded([&] { return "routine of " + (e.ownerRef ? e.owner->name() : std::string("a destroyed component")); }, [&] { std::rethrow_exception(e.state->error); });
        e.dead = true;
    }
    if (e.state->done) e.dead = true;
    if (e.dead) {
        if (e.root) e.root.destroy();
        e.root = {};
        return false;
    }
    armWait(e.state->wait);
    return true;
}

// Turns a length into a moment on the clock: at time 5, a wait of 2 seconds gets resumeAt 7. The
// armed flag keeps the clock from being added twice.
void World::armWait(RoutineWait& w) {
    if (w.armed) return;
    switch (w.kind) {
        case RoutineWait::Kind::Seconds: w.resumeAt += time_.time; break;
        case RoutineWait::Kind::RealSeconds: w.resumeAt += time_.unscaledTime; break;
        case RoutineWait::Kind::NextFrame: w.afterFrame = time_.frameCount; break;
        default: break;
    }
    w.armed = true;
}

void World::stopRoutine(Component& owner, RoutineId id) {
    for (auto& e : routines_) {
        if (e->dead || e->owner != &owner || e->id != id) continue;
        e->dead = true;
        if (!e->running && e->root) {
            e->root.destroy();
            e->root = {};
        }
    }
}

void World::stopAllRoutines(Component& owner) {
    for (auto& e : routines_) {
        if (e->dead || e->owner != &owner) continue;
        e->dead = true;
        if (!e->running && e->root) {
            e->root.destroy();
            e->root = {};
        }
    }
}

void World::runRoutines(bool endOfFrame) {
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next pass.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.running) continue;
        if (!e.ownerRef) {
            e.dead = true;
            continue;
        }
        const RoutineWait& w = e.state->wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::EndOfFrame: ready = endOfFrame; break;
            // The margin accepts a clock that lands just short: resumeAt 1.0 is met at 0.9999995
            // instead of a frame later.
            case RoutineWait::Kind::Seconds: ready = !endOfFrame && time_.time >= w.resumeAt - kClockEpsilon; break;
            case RoutineWait::Kind::RealSeconds:
                ready = !endOfFrame && time_.unscaledTime >= w.resumeAt - kClockEpsilon;
                break;
            // Strictly later, so a routine cannot go round twice in the frame where it began to
            // wait.
            case RoutineWait::Kind::NextFrame: ready = !endOfFrame && time_.frameCount > w.afterFrame; break;
            case RoutineWait::Kind::Until:
                if (!endOfFrame) {
                    // A throwing condition ends its routine, as a throwing body does.
                    if (!guarded([&] { return "wait condition of a routine of " + (e.ownerRef ? e.owner->name() : std::string("a destroyed component")); },
                                 [&] { ready = !w.condition || w.condition(); }))
                        e.dead = true;
                }
                break;
            case RoutineWait::Kind::None: ready = !endOfFrame; break;
        }
        // `dead` is tested again because the wait condition may have thrown or stopped this
        // routine.
        if (ready && !e.dead) resumeEntry(e);
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; });
}

void World::scheduleCall(Component& owner, CallKey key, std::function<void()> fn, float seconds) {
    calls_.push_back({Ref<Component>(&owner), &owner, key, std::move(fn),
                      time_.time + std::max(0.0f, seconds), nextCallSeq_++});
}

// A null key cancels all calls of the owner.
void World::cancelCalls(const Component& owner, const CallKey* key) {
    std::erase_if(calls_, [&](const DelayedCall& c) { return c.ownerPtr == &owner && (!key || c.key == *key); });
}

bool World::hasCalls(const Component& owner, const CallKey& key) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        // The address alone is not enough: a new component may sit where a destroyed one was, and
        // must not be taken for the owner of its calls.
        return c.ownerPtr == &owner && c.key == key && c.owner.get() == &owner;
    });
}

}  // namespace engine
