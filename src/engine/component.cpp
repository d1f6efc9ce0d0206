// Component: the parts of the base class that need the world.
#include "engine_api/component.h"

#include <algorithm>
#include <memory_resource>

#include "engine_api/object.h"
#include "engine_api/world.h"

namespace engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address sanitizer must see each component's own block
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

std::pmr::memory_resource& componentPool() {
    // Never destroyed: a component may be freed after every static is gone (a world held by
    // one). Components are made and freed on the main thread only, like their handles.
    static auto* pool = new std::pmr::unsynchronized_pool_resource();
    return *pool;
}

// The alignment a type of this size can need: its size is a multiple of its alignment, which
// is at most the default new alignment (larger ones take the aligned overloads).
std::size_t alignmentFor(std::size_t size) {
    return std::min(size & (~size + 1), static_cast<std::size_t>(__STDCPP_DEFAULT_NEW_ALIGNMENT__));
}

}  // namespace

void* Component::operator new(std::size_t size) {
    if constexpr (!kPooled) return ::operator new(size);
    return componentPool().allocate(size, alignmentFor(size));
}

void* Component::operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }

void Component::operator delete(void* p, std::size_t size) noexcept {
    if constexpr (!kPooled) return ::operator delete(p, size);
    componentPool().deallocate(p, size, alignmentFor(size));
}

void Component::operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
    ::operator delete(p, size, align);
}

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
