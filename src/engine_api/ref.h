// Weak references to scene objects and components that read as null once their target is gone.
// Every referable thing owns a slot in a handle table; a Ref remembers the slot and the slot's
// generation, so a stale Ref is detected instead of touching freed memory.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {
/// Slot 0 of the handle table before its first use: slot 0 is never handed out, so it is never live.
inline constexpr std::uint32_t kNoLiveSlot[1] = {0};
/// A view of the handle table kept by ref.cpp: per slot, the generation of the instance alive
/// in it, 0 while the slot is free. Plain values with no constructor or destructor, so that a
/// liveness check is two loads and a compare, inlinable into tight loops, at any point of the
/// program's start or end. The table only grows and is never taken down: every slot an
/// instance was ever given (and slot 0) stays readable here for the rest of the process, so a
/// slot taken from a live instance needs no bound check later.
inline const std::uint32_t* liveGenerations = kNoLiveSlot;
inline std::size_t liveSlots = 1;
}  // namespace detail

/// Base of everything a Ref can point at (objects and components). Not copyable.
class Tracked {
public:
    Tracked();
    virtual ~Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    /// The handle-table slot and its generation; together they identify this instance.
    std::uint32_t handleSlot() const { return slot_; }
    std::uint32_t handleGeneration() const { return generation_; }

    /// True while the instance identified by (slot, generation) is alive.
    static bool isAlive(std::uint32_t slot, std::uint32_t generation) {
        return generation != 0 && slot < detail::liveSlots && detail::liveGenerations[slot] == generation;
    }

private:
    std::uint32_t slot_;
    std::uint32_t generation_;
};

/// A weak reference to a Tracked-derived T. Reads as null after the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Refers to `p` (may be null).
    Ref(T* p) : ptr_(p) {
        if (p) {
            slot_ = p->handleSlot();
            generation_ = p->handleGeneration();
        }
    }
    Ref(T& p) : Ref(&p) {}
    /// Converts from a reference to a derived type.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or null when it is gone or was never set.
    T* get() const { return ptr_ && Tracked::isAlive(slot_, generation_) ? ptr_ : nullptr; }
    /// The target, which must be there: dereferencing a Ref whose target is gone (or was never
    /// set) is a programmer's mistake, caught by an assertion in debug builds. Test first, or
    /// use get(), where the target may be gone.
    T* operator->() const { return live(); }
    T& operator*() const { return *live(); }
    explicit operator bool() const { return get() != nullptr; }
    /// True when both refer to the same live target, or both are null.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    void reset() { *this = Ref(); }

private:
    T* live() const {
        T* p = get();
        assert(p && "Ref dereferenced after its target was destroyed (or before one was set)");
        return p;
    }
    T* ptr_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
