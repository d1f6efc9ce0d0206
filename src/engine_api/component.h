// Components: behaviour attached to a scene object. The hooks are listed in the order the
// world calls them; see engine.h for the whole frame order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <typeindex>

#include "engine_api/ref.h"
#include "engine_api/routine.h"

namespace engine {

class Object;
class World;
class Collider;
class Lifecycle;

/// Identifies a member function for delayed calls, so that a cancel can name it again.
struct CallKey {
    std::type_index type = typeid(void);
    std::array<unsigned char, 16> bytes{};
    friend bool operator==(const CallKey&, const CallKey&) = default;

    template <class T>
    static CallKey of(void (T::*member)()) {
        static_assert(sizeof(member) <= 16, "member function pointer too large");
        CallKey k{typeid(T), {}};
        std::memcpy(k.bytes.data(), &member, sizeof(member));
        return k;
    }
};

/// Base class of every component. A component belongs to exactly one object for its whole life.
class Component : public Tracked {
public:
    ~Component() override;

    /// Components are allocated from a pool of their own, packed together rather than between
    /// their objects, so that the update walk reads memory in long runs. Deleting through
    /// Component* hands back the size of the real type (the destructor is virtual).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept;

    /// The object this component is attached to.
    Object& object() const { return *object_; }
    /// The world that object lives in.
    World& world() const;
    /// The object's name (for log lines).
    const std::string& name() const;

    /// The component's own switch. Turning it off calls onDisable and stops its routines.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return enableDelivered_; }

    /// Starts a routine now: it runs until its first wait before this call returns.
    /// Returns an empty id when the component is not active and enabled (nothing runs).
    RoutineId startRoutine(Routine routine);
    /// Stops one routine of this component; unknown ids are ignored.
    void stopRoutine(RoutineId id);
    /// Stops every routine of this component.
    void stopAllRoutines();

    /// Calls member `m` of this component after `seconds` of game time.
    template <class T>
    void invoke(void (T::*m)(), float seconds) {
        T* self = dynamic_cast<T*>(this);
        scheduleCall(CallKey::of(m), [self, m] { (self->*m)(); }, seconds);
    }
    /// Drops every pending delayed call of member `m` on this component.
    template <class T>
    void cancelInvoke(void (T::*m)()) { cancelCalls(CallKey::of(m)); }
    /// Drops every pending delayed call on this component.
    void cancelInvoke();
    /// True while a delayed call of `m` is pending.
    template <class T>
    bool isInvoking(void (T::*m)()) const { return hasCalls(CallKey::of(m)); }

    /// Shortcuts to the object's components.
    template <class T>
    T* getComponent() const;

protected:
    Component() = default;

    /// After the component exists (once the whole scene or copy is built), first time the
    /// object is active in the hierarchy.
    virtual void awake() {}
    /// Each time it becomes active and enabled.
    virtual void onEnable() {}
    /// Once, before its first update.
    virtual void start() {}
    /// Every frame while active and enabled. Components that do not override it are not ticked.
    virtual void update();
    /// Every frame after tweens, while active and enabled. Same ticking rule.
    virtual void lateUpdate();
    /// Each time it stops being active and enabled (also just before destruction).
    virtual void onDisable() {}
    /// When it is destroyed (only if awake ran).
    virtual void onDestroy() {}
    /// When a collider of this object starts to overlap `other` and one of them is a trigger.
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    /// When the application gains or loses focus.
    virtual void onApplicationFocus(bool focused) { (void)focused; }
    /// When the application is paused (sent to background) or resumed.
    virtual void onApplicationPause(bool paused) { (void)paused; }

private:
    friend class World;
    friend class Object;
    friend class Lifecycle;
    void scheduleCall(CallKey key, std::function<void()> fn, float seconds);
    void cancelCalls(const CallKey& key);
    bool hasCalls(const CallKey& key) const;

    // The flags the update walk reads come first, on the cache line of the vtable pointer; the
    // whole base stays at 40 bytes so that small components fill one line.
    bool started_ = false;
    bool enableDelivered_ = false;  // onEnable ran and onDisable has not yet
    bool wantsUpdate_ = true;       // cleared by the base update(): the hook is not overridden
    bool wantsLateUpdate_ = true;
    bool enabled_ = true;
    bool awoken_ = false;
    bool destroyed_ = false;
    bool inStartQueue_ = false;
    Object* object_ = nullptr;
    std::int32_t updateIndex_ = -1;  // position in the world's tick lists, -1 when absent
    std::int32_t lateIndex_ = -1;
};

}  // namespace engine
