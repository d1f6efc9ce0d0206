// The scheduler: routines resumed phase by phase, delayed calls and timed destroys from their
// due-time queues.
#include "engine/scheduler.h"

#include <algorithm>
#include <string>

#include "engine_api/world.h"

namespace engine {

// One started routine. The entry owns the coroutine frame through `root`, and whoever destroys the
// frame early must empty `root`, or the destructor would destroy it again.
struct Scheduler::RoutineEntry {
    RoutineId id;
    // Used to tell owners apart; it may be followed only while ownerRef is still set.
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    Routine::Handle root;
    std::shared_ptr<RoutineState> state;
    // True while the body is on the call stack, when its frame must not be destroyed.
    bool running = false;
    // Marks the entry for removal; runRoutines erases it at the end of its walk.
    bool dead = false;

    std::string ownerName() const { return ownerRef ? owner->name() : std::string("a destroyed component"); }
    ~RoutineEntry() {
        if (root) root.destroy();
    }
};

Scheduler::Scheduler(World& world) : world_(world) {}

// Defined here because destroying routines_ needs the complete RoutineEntry, which the header only
// declares.
Scheduler::~Scheduler() = default;

double Scheduler::now() const { return world_.time().time; }

// ---------------------------------------------------------------- routines

RoutineId Scheduler::startRoutine(Component& owner, Routine routine) {
    if (!owner.isActiveAndEnabled()) {
        world_.log().error("Routine couldn't be started because " + owner.name() + " is inactive");
        return {};
    }
    Routine::Handle h = routine.release();
    if (!h) return {};
    auto entry = std::make_unique<RoutineEntry>();
    // Ids count up and are not reset by clear(), so an old id cannot match a later routine.
    entry->id = RoutineId{nextRoutineId_++};
    entry->owner = &owner;
    entry->ownerRef = Ref<Component>(&owner);
    entry->root = h;
    entry->state = std::make_shared<RoutineState>();
    entry->state->current = h;
    h.promise().state = entry->state;
    // The entry lives on the heap, so this reference holds even if the body starts more routines
    // and routines_ reallocates.
    RoutineEntry& e = *entry;
    RoutineId id = e.id;
    routines_.push_back(std::move(entry));
    resume(e);  // runs to its first wait now
    return id;
}

// Runs the body to its next wait and arms that wait. Returns false when the routine ended by
// finishing, throwing or being stopped from inside; its frame is then destroyed here, after the
// body has left the stack.
bool Scheduler::resume(RoutineEntry& e) {
    e.running = true;
    // Cleared first, so the wait found afterwards is not the one just served.
    e.state->wait = {};
    e.state->current.resume();
    e.running = false;
    if (e.state->error) {
        // The body threw; the coroutine kept the exception. Logged like a failure in any phase.
        world_.guarded([&] { return "routine of " + e.ownerName(); }, [&] { std::rethrow_exception(e.state->error); });
        e.dead = true;
    }
    if (e.state->done) e.dead = true;
    if (e.dead) {
        if (e.root) e.root.destroy();
        e.root = {};
        return false;
    }
    arm(e.state->wait);
    return true;
}

// Turns a relative wait into an absolute one: 2 seconds asked for at time 10 become resumeAt 12.
// The armed flag keeps the start time from being added twice, which would give 22.
void Scheduler::arm(RoutineWait& w) {
    if (w.armed) return;
    const Time& t = world_.time();
    switch (w.kind) {
        case RoutineWait::Kind::Seconds: w.resumeAt += t.time; break;
        case RoutineWait::Kind::RealSeconds: w.resumeAt += t.unscaledTime; break;
        case RoutineWait::Kind::NextFrame: w.afterFrame = t.frameCount; break;
        default: break;
    }
    w.armed = true;
}

// A routine that stops itself is only marked; resume destroys its frame once the body returns
// control. The entry stays in the list, so a walk in progress keeps its indices.
void Scheduler::stopRoutine(Component& owner, RoutineId id) {
    for (auto& e : routines_) {
        if (e->dead || e->owner != &owner || e->id != id) continue;
        e->dead = true;
        if (!e->running && e->root) {
            e->root.destroy();
            e->root = {};
        }
    }
}

void Scheduler::stopAllRoutines(Component& owner) {
    for (auto& e : routines_) {
        if (e->dead || e->owner != &owner) continue;
        e->dead = true;
        if (!e->running && e->root) {
            e->root.destroy();
            e->root = {};
        }
    }
}

void Scheduler::runRoutines(bool endOfFrame) {
    if (routines_.empty()) return;
    const Time& t = world_.time();
    // Routines started during this walk wait for the next phase.
    const std::size_t n = routines_.size();
    // Goes by index because a resumed body may append to routines_, which would invalidate
    // iterators.
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.running) continue;
        // The owner is gone, so the body is not resumed; erasing the entry below destroys its
        // frame.
        if (!e.ownerRef) {
            e.dead = true;
            continue;
        }
        const RoutineWait& w = e.state->wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::EndOfFrame: ready = endOfFrame; break;
            case RoutineWait::Kind::Seconds: ready = !endOfFrame && t.time >= w.resumeAt - kClockEpsilon; break;
            case RoutineWait::Kind::RealSeconds:
                ready = !endOfFrame && t.unscaledTime >= w.resumeAt - kClockEpsilon;
                break;
            // Armed in frame 7, this is ready from frame 8, however often the phase runs in frame
            // 7.
            case RoutineWait::Kind::NextFrame: ready = !endOfFrame && t.frameCount > w.afterFrame; break;
            case RoutineWait::Kind::Until:
                // A throwing condition ends its routine, as a throwing body does.
                if (!endOfFrame && !world_.guarded([&] { return "wait condition of a routine of " + e.ownerName(); },
                                                   [&] { ready = !w.condition || w.condition(); }))
                    e.dead = true;
                break;
            case RoutineWait::Kind::None: ready = !endOfFrame; break;
        }
        // The condition may itself have stopped the routine, whose frame is then already
        // destroyed.
        if (ready && !e.dead) resume(e);
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; });
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::scheduleCall(Component& owner, CallKey key, std::function<void()> fn, float seconds) {
    // A negative delay counts as zero.
    calls_.push(now() + std::max(0.0f, seconds), DelayedCall{Ref<Component>(&owner), &owner, key, std::move(fn)});
}

void Scheduler::cancelCalls(const Component& owner, const CallKey* key) {
    // Compares the plain pointer, so it still matches when the owner's Ref no longer resolves. A
    // null key matches every call of the owner.
    calls_.eraseIf([&](const DelayedCall& c) { return c.ownerPtr == &owner && (!key || c.key == *key); });
}

bool Scheduler::hasCalls(const Component& owner, const CallKey& key) const {
    return calls_.anyOf([&](const DelayedCall& c) {
        // The Ref is checked as well, so a call left by a destroyed component is not credited to a
        // new one at the same address.
        return c.ownerPtr == &owner && c.key == key && c.owner.get() == &owner;
    });
}

void Scheduler::runDelayedCalls() {
    // Taken before the first call runs: a call that schedules itself again with no delay would
    // otherwise keep this loop going for ever.
    const auto seqLimit = calls_.nextSeq();
    while (auto call = calls_.popDue(now() + kClockEpsilon, seqLimit)) {
        if (Component* c = call->owner.get())
            world_.guarded([&] { return "delayed call of " + c->name(); }, call->fn);
    }
}

// ---------------------------------------------------------------- timed destroys

void Scheduler::destroyAt(Removal what, double due) { destroys_.push(due, std::move(what)); }

// Hands the due removals over instead of destroying anything itself, so the queue is no longer
// being read when the caller acts on them.
std::vector<Removal> Scheduler::takeDueDestroys() {
    std::vector<Removal> due;
    const double limit = now() + kClockEpsilon;
    while (auto d = destroys_.popDue(limit)) due.push_back(std::move(*d));
    return due;
}

void Scheduler::clear() {
    routines_.clear();
    calls_.clear();
    destroys_.clear();
}

}  // namespace engine
