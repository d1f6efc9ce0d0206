// Routines: C++20 coroutines that a component runs across frames. A routine suspends on one of
// the waits below and the world resumes it in the routine phase of the frame (end-of-frame waits
// in the end-of-frame phase). Nested routines run inside their parent: `co_await child();`.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until };
    Kind kind = Kind::None;
    double resumeAt = 0;               ///< clock value for Seconds / RealSeconds
    std::int64_t afterFrame = 0;       ///< NextFrame: resume in a later frame than this one
    std::function<bool()> condition;   ///< Until: resume once this reads true
    bool armed = false;                ///< set by the scheduler once the times above are absolute
};

/// State shared by a routine and every routine nested inside it.
struct RoutineState {
    std::coroutine_handle<> current;  ///< the innermost suspended coroutine
    RoutineWait wait;
    bool done = false;
    std::exception_ptr error;
};

/// A routine's coroutine type. Owns its coroutine frame.
///
/// A routine awaited in place (`co_await child(a, b)`) should take only plain values (pointers,
/// Refs, numbers) or references to named variables: GCC 12 destroys the temporaries of a co_await
/// expression, the arguments among them, a second time.
class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state;
        std::coroutine_handle<> continuation;  // the parent, for a nested routine

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                promise_type& p = h.promise();
                if (p.continuation && !p.state->error) {
                    p.state->current = p.continuation;
                    return p.continuation;
                }
                p.state->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { state->error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { destroy(); }

    /// Awaiting a routine runs it nested: the parent resumes when the child finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) {
        promise_type& p = handle_.promise();
        p.state = parent.promise().state;
        p.continuation = parent;
        p.state->current = handle_;
        return handle_;
    }
    void await_resume() {}

    Handle handle() const { return handle_; }
    /// Gives up ownership of the frame (the world's scheduler takes it over).
    Handle release() { return std::exchange(handle_, {}); }

private:
    // Idempotent: an awaited temporary Routine may be destroyed twice (see WaitAwaiter).
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
/// Base of the waits: records the wait in the routine's shared state and suspends.
/// Every member must survive being destroyed twice: GCC 12 destroys a temporary awaiter in a
/// co_await expression a second time. Plain values are harmless, and unique_ptr nulls itself.
struct WaitAwaiter {
    RoutineWait::Kind kind = RoutineWait::Kind::None;
    double amount = 0;
    std::unique_ptr<std::function<bool()>> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        RoutineState& state = *h.promise().state;
        state.current = h;
        state.wait = RoutineWait{};
        state.wait.kind = kind;
        state.wait.resumeAt = amount;
        if (condition) state.wait.condition = std::move(*condition);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits the given seconds of game (scaled) time.
struct WaitSeconds : detail::WaitAwaiter {
    explicit WaitSeconds(double seconds) { kind = RoutineWait::Kind::Seconds; amount = seconds; }
};
/// Waits the given seconds of unscaled (real) time.
struct WaitRealSeconds : detail::WaitAwaiter {
    explicit WaitRealSeconds(double seconds) { kind = RoutineWait::Kind::RealSeconds; amount = seconds; }
};
/// Waits until the routine phase of the next frame.
struct NextFrame : detail::WaitAwaiter {
    NextFrame() { kind = RoutineWait::Kind::NextFrame; }
};
/// Waits until the end-of-frame phase of this frame (after rendering).
struct EndOfFrame : detail::WaitAwaiter {
    EndOfFrame() { kind = RoutineWait::Kind::EndOfFrame; }
};
/// Waits until the condition reads true; checked once per frame in the routine phase.
///
/// GCC 12 destroys the temporaries of a co_await expression twice, so a condition written in
/// place (`co_await WaitUntil([this] { ... })`) may capture only plain values: `this`, pointers,
/// Refs, numbers. A condition that owns anything (a string, a shared_ptr, a std::function) must
/// be a named variable declared before the co_await; the compiler refuses the other form.
struct WaitUntil : detail::WaitAwaiter {
    template <class F>
    explicit WaitUntil(F&& c) {
        static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                      "a WaitUntil condition that owns values must be a named variable (GCC 12 destroys "
                      "temporaries of a co_await expression twice)");
        kind = RoutineWait::Kind::Until;
        condition = std::make_unique<std::function<bool()>>(std::forward<F>(c));
    }
};

/// Identifies a started routine so that it can be stopped alone.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

}  // namespace engine
