// Component: the parts of the base class that need the world.
#include "platform/component.h"

#include "platform/object.h"
#include "platform/world.h"

namespace engine {

Component::~Component() = default;

World& Component::world() const { return object_->world(); }

const std::string& Component::name() const { return object_->name(); }

void Component::update() { wantsUpdate_ = false; }

void Component::lateUpdate() { wantsLateUpdate_ = false; }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    world().refreshActive(*object_);
}

RoutineId Component::startRoutine(Routine routine) { return world().startRoutine(*this, std::move(routine)); }

void Component::stopRoutine(RoutineId id) { world().stopRoutine(*this, id); }

void Component::stopAllRoutines() { world().stopAllRoutines(*this); }

void Component::scheduleCall(CallKey key, std::function<void()> fn, float seconds) {
    world().scheduleCall(*this, key, std::move(fn), seconds);
}

void Component::cancelCalls(const CallKey& key) { world().cancelCalls(*this, &key); }

void Component::cancelInvoke() { world().cancelCalls(*this, nullptr); }

bool Component::hasCalls(const CallKey& key) const { return world().hasCalls(*this, key); }

}  // namespace engine
