// The component lifecycle: hooks in the written order, each under the world's guard, and the
// update lists walked with the try outside the loop.
#include "engine/lifecycle.h"

#include "engine/object_registry.h"
#include "engine_api/world.h"

namespace engine {

// The label is passed as a callable, so the text "awake of ..." is built only if the guard asks
// for it and a hook that succeeds need not pay for the string.
template <class Hook>
void Lifecycle::call(Component& c, const char* what, Hook&& hook) {
    world_.guarded([&] { return std::string(what) + " of " + c.name(); }, std::forward<Hook>(hook));
}

// ---------------------------------------------------------------- coming to life

void Lifecycle::addToTicks(Component& c) {
    // Each component remembers its slot in both lists, so removal needs no search. Every component
    // enters both; tick() later drops those that turn out not to want the hook.
    c.updateIndex_ = static_cast<std::int32_t>(updates_.size());
    updates_.push_back(&c);
    c.lateIndex_ = static_cast<std::int32_t>(lateUpdates_.size());
    lateUpdates_.push_back(&c);
}

// Slots are nulled, not erased: erasing would shift the other components' stored indexes and the
// position of a tick() that may be walking the list right now. An index of -1 means not listed, so
// a second call does nothing.
void Lifecycle::removeFromTicks(Component& c) {
    if (c.updateIndex_ >= 0) updates_[c.updateIndex_] = nullptr;
    if (c.lateIndex_ >= 0) lateUpdates_[c.lateIndex_] = nullptr;
    c.updateIndex_ = c.lateIndex_ = -1;
}

void Lifecycle::componentAttached(Component& c) {
    // Listing during a build is harmless, because tick() passes over components whose start has
    // not run.
    addToTicks(c);
    if (buildDepth_ > 0)
        deferredHooks_.emplace_back(&c);
    else
        awakeAndEnable(c);
}

void Lifecycle::awakeAndEnable(Component& c) {
    // Weak handle: awake may destroy the component, so ref must be tested before c is touched
    // again.
    Ref<Component> ref(&c);
    // Awake depends on the object being active, not on the component's own switch; a disabled
    // component still wakes, but gets no onEnable.
    if (!c.awoken_ && c.object_->activeInHierarchy_) {
        c.awoken_ = true;
        call(c, "awake", [&c] { c.awake(); });
    }
    if (!ref || c.destroyed_) return;
    if (c.awoken_ && c.enabled_ && c.object_->activeInHierarchy_ && !c.enableDelivered_) {
        // Set before the hook runs, so a refreshActive() triggered from inside onEnable does not
        // deliver it a second time.
        c.enableDelivered_ = true;
        call(c, "onEnable", [&c] { c.onEnable(); });
        // Start is owed once in a lifetime, and inStartQueue_ keeps a component switched off and
        // on again before runStarts() from being queued twice.
        if (ref && !c.started_ && !c.inStartQueue_) {
            c.inStartQueue_ = true;
            startQueue_.emplace_back(&c);
        }
    }
}

void Lifecycle::deliverDisable(Component& c) {
    // Cleared first, so a nested refresh from onDisable sees the component as already off.
    c.enableDelivered_ = false;
    scheduler_.stopAllRoutines(c);
    call(c, "onDisable", [&c] { c.onDisable(); });
}

void Lifecycle::refreshActive(Object& o) {
    // Reads the parent's computed flag, so the parent must be up to date first; the recursion goes
    // top down for that reason. A child with activeSelf_ true under an inactive parent comes out
    // inactive.
    bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
    o.activeInHierarchy_ = o.activeSelf_ && parentActive;
    Ref<Object> self(&o);
    // Walked by index with the size read anew, because a hook may add components and reallocate
    // the vector.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // Components not yet awake during a build are left to endBuild(), which keeps every awake
        // ahead of the first onEnable.
        if (c.destroyed_ || (buildDepth_ > 0 && !c.awoken_)) continue;
        bool should = o.activeInHierarchy_ && c.enabled_;
        if (should && !c.enableDelivered_)
            awakeAndEnable(c);
        else if (!should && c.enableDelivered_)
            deliverDisable(c);
        if (!self) return;
    }
    // Copied because hooks run by the recursion may change children_.
    const std::vector<Object*> kids = o.children_;
    for (Object* k : kids) {
        Ref<Object> kr(k);
        if (kr) refreshActive(*k);
    }
}

void Lifecycle::endBuild() {
    // Only the outermost build delivers: with two open, the first close takes the depth from 2 to
    // 1 and returns.
    if (--buildDepth_ > 0) return;
    std::vector<Ref<Component>> pending;
    // Swapped out, so a hook that opens a build of its own fills a fresh list instead of the one
    // being walked.
    pending.swap(deferredHooks_);
    // Every awake of the build first, then every onEnable.
    for (auto& r : pending) {
        Component* c = r.get();
        if (c && !c->destroyed_ && !c->awoken_ && c->object_->activeInHierarchy_) {
            c->awoken_ = true;
            call(*c, "awake", [c] { c->awake(); });
        }
    }
    for (auto& r : pending) {
        Component* c = r.get();
        // Goes through awakeAndEnable() rather than onEnable alone, so a component whose object
        // became active during the first pass still gets its awake.
        if (c && !c->destroyed_) awakeAndEnable(*c);
    }
}

// ---------------------------------------------------------------- the frame's hooks

void Lifecycle::runStarts() {
    // Starts queued by a start hook land in the emptied queue and run in the next round of this
    // same call.
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the test below; otherwise a component found disabled here could never
            // be queued again.
            c->inStartQueue_ = false;
            if (c->started_ || !c->enableDelivered_) continue;  // queued again when enabled
            // Set before the call, so a start that throws is not repeated.
            c->started_ = true;
            call(*c, "start", [c] { c->start(); });
        }
    }
}

void Lifecycle::runUpdates(bool late) {
    if (late)
        tick<true>();
    else
        tick<false>();
}

template <bool Late>
void Lifecycle::tick() {
    std::vector<Component*>& list = Late ? lateUpdates_ : updates_;
    bool removed = false;
    std::size_t i = 0;
    // The try sits outside the loop so that the per-component work stays a plain virtual call;
    // after a throw the walk resumes with the next component.
    while (i < list.size()) {
        Component* current = nullptr;
        try {
            for (; i < list.size(); ++i) {
                // Read through the index each time, since a hook that attaches components may
                // reallocate the list.
                Component* c = list[i];
                if (!c || !c->started_ || !c->enableDelivered_) continue;
                current = c;
                if constexpr (Late)
                    c->lateUpdate();
                else
                    c->update();
                // removeFromTicks() nulls the slot, so a mismatch means c may be gone and its
                // members must not be read.
                if (list[i] != c) continue;  // destroyed during its own hook
                if (!(Late ? c->wantsLateUpdate_ : c->wantsUpdate_)) {
                    list[i] = nullptr;
                    (Late ? c->lateIndex_ : c->updateIndex_) = -1;
                    removed = true;
                }
            }
        } catch (...) {
            // The world's guard, written out here to keep the try outside the loop.
            world_.logFailure(std::string(Late ? "lateUpdate" : "update") + " of " +
                                  (list[i] == current && current ? current->name() : std::string("a destroyed component")),
                              currentErrorText());
            // Steps past the component that threw; without this the walk would call it again
            // forever.
            ++i;
        }
    }
    if (!removed) return;
    // Closes the holes in place, keeping attach order and rewriting the stored indexes: from A,
    // null, C the last moves to slot 1 and its index becomes 1.
    std::size_t w = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (!list[k]) continue;
        list[w] = list[k];
        (Late ? list[w]->lateIndex_ : list[w]->updateIndex_) = static_cast<std::int32_t>(w);
        ++w;
    }
    list.resize(w);
}

void Lifecycle::broadcast(const char* what, const std::function<void(Component&)>& hook) {
    // Collected first, because hooks may create or destroy objects while the registry would be
    // walked; each target is tested again before its call.
    std::vector<Ref<Component>> targets;
    for (auto& o : objects_.slots())
        if (o)
            for (auto& c : o->components_)
                if (c->enableDelivered_) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get(); c && c->enableDelivered_) call(*c, what, [&] { hook(*c); });
}

void Lifecycle::sendTriggerEnter(Object& o, const Ref<Collider>& other) {
    std::vector<Ref<Component>> targets;
    // Being awake is enough: a disabled component still receives the trigger.
    for (auto& c : o.components_)
        if (c->awoken_ && !c->destroyed_) targets.emplace_back(c.get());
    for (auto& r : targets) {
        // Looked up again for each target, since an earlier hook may have destroyed the other
        // collider, which ends the delivery.
        Collider* partner = other.get();
        if (!partner) return;
        if (Component* c = r.get(); c && !c->destroyed_)
            call(*c, "onTriggerEnter", [c, partner] { c->onTriggerEnter(*partner); });
    }
}

// ---------------------------------------------------------------- going

void Lifecycle::runRemovals(std::vector<Removal> dueFirst) {
    if (dueFirst.empty() && removals_.empty()) return;
    std::vector<Removal> due = std::move(dueFirst);
    due.insert(due.end(), std::make_move_iterator(removals_.begin()), std::make_move_iterator(removals_.end()));
    // Emptied before any hook runs, so removals requested by those hooks collect for the next
    // call.
    removals_.clear();
    for (auto& d : due) {
        // An entry whose target already went resolves to null and is skipped, as when a parent
        // earlier in the list took its child along.
        if (Object* o = d.object.get())
            destroyNow(*o);
        else if (Component* c = d.component.get())
            destroyComponentNow(*c);
    }
}

void Lifecycle::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    // Set before the hooks, so a hook that destroys its own component again returns at once.
    c.destroyed_ = true;
    if (c.enableDelivered_) deliverDisable(c);
    // A component that never woke gets no onDestroy either.
    if (c.awoken_) call(c, "onDestroy", [&c] { c.onDestroy(); });
    // Repeated after deliverDisable(), because onDisable or onDestroy may have started routines,
    // and a component that was not enabled never went through it.
    scheduler_.stopAllRoutines(c);
    scheduler_.cancelCalls(c, nullptr);
    removeFromTicks(c);
}

void Lifecycle::destroyNow(Object& o) {
    Ref<Object> self(&o);
    const std::vector<Object*> kids = o.children_;
    for (Object* k : kids) {
        Ref<Object> kr(k);
        if (kr) destroyNow(*k);
    }
    // A child's hooks may have destroyed this object already.
    if (!self) return;
    for (std::size_t i = 0; i < o.components_.size(); ++i) destroyComponentNow(*o.components_[i]);
    if (!self) return;
    // Unlinked before the object is freed, or the parent would keep a dangling pointer.
    if (o.parent_) std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
    // The registry gives up ownership first, so the object's destructor runs on reset(), after the
    // release is complete.
    std::unique_ptr<Object> owned = objects_.release(o);
    owned.reset();
}

void Lifecycle::destroyRoots(bool persistentToo) {
    // Weak handles, because destroying one root may take a later one with it.
    for (auto& r : objects_.roots(persistentToo))
        if (Object* o = r.get()) destroyNow(*o);
}

}  // namespace engine
