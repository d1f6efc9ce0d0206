// The component lifecycle: the queues of hooks still owed (awake and onEnable deferred while a
// scene or copy is built, start before the first update, the end-of-frame removals), the update
// lists, and the delivery of every hook under the world's guard.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/scheduler.h"
#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

namespace engine {

class Collider;
class ObjectRegistry;
class World;

class Lifecycle {
public:
    Lifecycle(World& world, ObjectRegistry& objects, Scheduler& scheduler)
        : world_(world), objects_(objects), scheduler_(scheduler) {}
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // --- coming to life ---
    /// A component was added to an object: into the update lists, and its awake and onEnable
    /// now, or once the scene or copy being built is whole.
    void componentAttached(Component& c);
    /// An object's own flag, parent or a component's switch changed: delivers onEnable / onDisable
    /// through the object and its children.
    void refreshActive(Object& o);
    /// While at least one build is open, awake and onEnable wait for the outermost to close.
    void beginBuild() { ++buildDepth_; }
    void endBuild();
    bool building() const { return buildDepth_ > 0; }
    /// One build (a scene, a copy of a template) for the scope's lifetime: it closes however the
    /// scope is left, so a builder that throws still leaves the next hooks to run at once and
    /// the components it attached get theirs.
    class BuildScope {
    public:
        explicit BuildScope(Lifecycle& lifecycle) : lifecycle_(lifecycle) { lifecycle_.beginBuild(); }
        ~BuildScope() { lifecycle_.endBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Lifecycle& lifecycle_;
    };

    // --- the frame's hooks ---
    /// Pending start hooks (those queued meanwhile too).
    void runStarts();
    /// update (or lateUpdate) of every started, active and enabled component, in attach order.
    void runUpdates(bool late);
    /// Calls `hook` on every active and enabled component (focus, pause); `what` names it in a
    /// failure line.
    void broadcast(const char* what, const std::function<void(Component&)>& hook);
    /// onTriggerEnter(other) on the awake components of `o` (see World::sendTriggerEnter).
    void sendTriggerEnter(Object& o, const Ref<Collider>& other);

    // --- going ---
    /// Queues a removal for this frame's removal phase.
    void destroyAtEndOfFrame(Removal what) { removals_.push_back(std::move(what)); }
    /// The removal phase: `dueFirst` (timed destroys that came due), then this frame's removals.
    /// Removals asked for meanwhile wait for the next frame.
    void runRemovals(std::vector<Removal> dueFirst);
    /// Destroys now, children first, with their hooks.
    void destroyNow(Object& o);
    void destroyComponentNow(Component& c);
    /// Destroys every root object, kept ones too when `persistentToo` (scene change, teardown).
    void destroyRoots(bool persistentToo);

private:
    template <class Hook>
    void call(Component& c, const char* what, Hook&& hook);
    void awakeAndEnable(Component& c);
    void deliverDisable(Component& c);
    void addToTicks(Component& c);
    void removeFromTicks(Component& c);
    template <bool Late>
    void tick();

    World& world_;
    ObjectRegistry& objects_;
    Scheduler& scheduler_;
    std::vector<Component*> updates_, lateUpdates_;  // attach order; null holes compacted after a tick
    std::vector<Ref<Component>> startQueue_;         // may outlive what it names: weak
    int buildDepth_ = 0;
    std::vector<Ref<Component>> deferredHooks_;
    std::vector<Removal> removals_;
};

}  // namespace engine
