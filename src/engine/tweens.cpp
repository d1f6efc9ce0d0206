// Tweens: typed value tweens, the stepping rule and the transform helpers.
#include <algorithm>
#include <cstring>
#include <cmath>
#include <tuple>
#include <type_traits>

#include "engine_api/object.h"
#include "engine_api/tween.h"
#include "engine_api/world.h"

namespace engine {

namespace {

// A float's bit pattern (std::bit_cast, which the browser build's standard library lacks); the
// copy compiles to a register move.
inline std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Bits of a tween's state word. kUnscaled is bit 0 so that it indexes the pair of clocks.
enum : std::uint8_t {
    kUnscaled = 1,
    kStarted = 2,
    kFinished = 4,
    kHasUpdate = 8,
    kHasStart = 16,
    kHasComplete = 32,
};

// How far a clock may sit before the start or short of the end and still count as there: the
// clocks are sums of frame steps, which do not land exactly on a tween's times.
constexpr double kSlack = kClockEpsilon;

// What a step seldom touches: read at the start, by callbacks, for a failure line, by a handle,
// near the end or when the delay or clock changes. Kept on the heap in an array beside the
// running records, so that those stay small; its address does not move with the array.
struct Cold {
    Ref<Tracked> target;
    std::function<void()> onStart, onUpdate, onComplete;
    double createdScaled = 0, createdUnscaled = 0;  // both clocks, for a later setUnscaled()
    double end = 0;  // start + duration - kSlack: from here the tween is over
    float duration = 0, delay = 0;
    std::uint32_t fastBits = 0;  // Common::fastBelowBits while on the straight line
    std::uint32_t id = 0;  // increasing with creation, so each array is sorted by it
};

template <class T>
struct ColdOf final : Cold {
    std::function<T()> get;
};

// What every running record has, whatever its value type; what the step reads. The times are
// kept ready for the step (start on the tween's own clock, the inverse duration), so a running
// tween costs two compares and a multiply.
struct Common {
    double start = 0;            // created + delay
    double inverseDuration = 0;  // 0 for a tween of no length, which is over at its start
    // Progress in (0, bound) is surely short of the end (the clock is before Cold::end), so
    // the step need not read the end; elsewhere the step checks the end exactly. Kept as the
    // bound's bit pattern less one, so that one unsigned compare of the progress's bit pattern
    // less one tests both ends (see inFastRange). 0 while the tween is not on the straight line
    // (not started, finished, or with onUpdate), so that the compare also stands for the flags:
    // every change of the flags goes through setFlags.
    std::uint32_t fastBelowBits = 0;
    // The target's handle, checked inline every step. A tween without a target has generation 1
    // in slot 0, which is never in use, so it is never alive.
    std::uint32_t slot = 0, generation = 1;
    std::uint8_t flags = 0;
    std::uint8_t ease = static_cast<std::uint8_t>(Ease::OutQuad);
};

// Sets the flags, and the straight line's bound with them.
void setFlags(Common& r, const Cold& c, unsigned flags) {
    r.flags = static_cast<std::uint8_t>(flags);
    r.fastBelowBits = (flags & (kStarted | kFinished | kHasUpdate)) == kStarted ? c.fastBits : 0;
}

// Recomputes the step's times after the delay or the clock changed.
void retime(Common& r, Cold& c) {
    const double created = (r.flags & kUnscaled) ? c.createdUnscaled : c.createdScaled;
    r.start = created + c.delay;
    c.end = r.start + c.duration - kSlack;
    r.inverseDuration = c.duration > 0 ? 1.0 / c.duration : 0.0;
    // A bound on the progress that can only be reached with the clock before the end: the span
    // to the end less a margin for the rounding of the clocks and of the product, times the
    // inverse duration, and a float below that. Too low costs only exact checks near the end.
    c.fastBits = 0;
    if (r.inverseDuration > 0) {
        const double margin = (std::fabs(r.start) + std::fabs(c.end)) * 1e-14 + 1e-300;
        const double span = (c.end - r.start) - margin;
        if (span > 0) {
            float bound = static_cast<float>(span * r.inverseDuration * (1.0 - 1e-6));
            bound = std::nextafter(bound, -1.0f);
            bound = std::min(bound, 1.0f);
            if (bound > 0) c.fastBits = bitsOf(bound) - 1u;
        }
    }
    setFlags(r, c, r.flags);
}

// Whether progress t lies in (0, bound) for the bound kept as fastBelowBits. Positive floats
// order as their bit patterns; zero, negative zero and negative values wrap to the top when one
// is taken away, and NaN and infinity lie above every bound.
inline bool inFastRange(float t, std::uint32_t fastBelowBits) {
    return bitsOf(t) - 1u < fastBelowBits;
}

struct NoPath {};

template <class T>
struct Record : Common {
    T from{}, to{};
    [[no_unique_address]] std::conditional_t<std::is_same_v<T, Quat>, RotationPath, NoPath> path;
    std::function<void(T)> set;
};

// The records of one kind and, at the same index, what they seldom touch.
template <class T>
struct Lane {
    std::vector<Record<T>> hot;
    std::vector<std::unique_ptr<ColdOf<T>>> cold;

    void push(Record<T>&& r, std::unique_ptr<ColdOf<T>>&& c) {
        hot.push_back(std::move(r));
        cold.push_back(std::move(c));
    }
    // Drops the finished tweens, keeping the order of the others.
    void sweep() {
        std::size_t w = 0;
        for (std::size_t i = 0; i < hot.size(); ++i) {
            if (hot[i].flags & kFinished) continue;
            if (w != i) {
                hot[w] = std::move(hot[i]);
                cold[w] = std::move(cold[i]);
            }
            ++w;
        }
        hot.erase(hot.begin() + static_cast<std::ptrdiff_t>(w), hot.end());
        cold.erase(cold.begin() + static_cast<std::ptrdiff_t>(w), cold.end());
    }
    void clear() {
        hot.clear();
        cold.clear();
    }
};

// Running tweens, and the ones made while a step runs: those wait for the next frame, and
// keeping them apart means no callback ever moves the array being stepped.
template <class T>
struct Arrays {
    Lane<T> live, pending;
};

// The liveness check of Tracked::isAlive without its generation test (no record holds
// generation 0, see Common, and a free slot holds 0) and without its bound test: a record's
// slot came from a live instance (or is slot 0), and the handle table never shrinks.
inline bool targetAlive(const Common& r) {
    return detail::liveGenerations[r.slot] == r.generation;
}

template <class T>
T interpolate(const Record<T>& r, float e) {
    if constexpr (std::is_same_v<T, float>) return lerp(r.from, r.to, e);
    else if constexpr (std::is_same_v<T, int>)
        return static_cast<int>(std::lround(lerp(static_cast<float>(r.from), static_cast<float>(r.to), e)));
    else if constexpr (std::is_same_v<T, Vec3>) return Vec3::lerp(r.from, r.to, e);
    else if constexpr (std::is_same_v<T, Color>) return Color::lerp(r.from, r.to, e);
    else {
        Quat q = Quat::slerp(r.from, r.to, e);
        // Extra turns are added about the local axis; whole turns end where the shortest way ends.
        if (r.path.fullTurns != 0)
            q = q * Quat::angleAxis(360.0f * static_cast<float>(r.path.fullTurns) * e, r.path.axis);
        return q;
    }
}

// A running tween's value for progress t in [0, 1). Out-quad's t(2 - t) is taken as
// t + t(1 - t) here, on the straight line of every step; the last step of a tween takes the
// ease's own formula.
template <class T>
inline void setRunning(Record<T>& r, float t) {
    const auto ease = static_cast<Ease>(r.ease);
    float e = t;
    if (ease == Ease::OutQuad) e = t + t * (1.0f - t);
    else if (ease != Ease::Linear) [[unlikely]] e = evaluateEase(ease, t);
    r.set(interpolate(r, e));
}

std::string targetName(const Cold& c) {
    Tracked* target = c.target.get();
    if (const auto* o = dynamic_cast<const Object*>(target)) return o->name();
    if (const auto* k = dynamic_cast<const Component*>(target)) return k->name();
    return target ? "a value" : "a destroyed object";
}

// The first play after the delay: reads the start value and runs onStart. False when the tween
// was stopped or lost its target in onStart. Out of line: it runs once per tween.
template <class T>
[[gnu::noinline]] bool begin(Record<T>& r, ColdOf<T>& c, const char*& stage) {
    setFlags(r, c, r.flags | kStarted);
    stage = "start value";
    r.from = c.get();
    if (r.flags & kHasStart) {
        stage = "onStart";
        c.onStart();
    }
    // The getter or onStart may have stopped the tween or destroyed its target.
    if ((r.flags & kFinished) || !targetAlive(r)) {
        setFlags(r, c, r.flags | kFinished);
        return false;
    }
    return true;
}

template <class T>
[[gnu::noinline]] void complete(Record<T>& r, Cold& c, const char*& stage) {
    if ((r.flags & kHasComplete) && targetAlive(r)) {
        stage = "onComplete";
        c.onComplete();
    }
}

// Advances one tween to its clock, for every case the step's straight line leaves out: waiting
// for its delay, starting, ending, with onUpdate, stopped or without its target. False when it
// is finished or its target is gone.
template <class T>
bool advance(Record<T>& r, ColdOf<T>& c, double now, const char*& stage) {
    if (r.flags & kFinished) return false;
    if (!targetAlive(r)) {  // the target is gone: stop without callbacks
        setFlags(r, c, r.flags | kFinished);
        return false;
    }
    const double local = now - r.start;
    if (local < -kSlack) return true;
    if (!(r.flags & kStarted) && !begin(r, c, stage)) return false;
    float t = static_cast<float>(std::clamp(local * r.inverseDuration, 0.0, 1.0));
    if (r.inverseDuration == 0 || now >= c.end) t = 1.0f;
    stage = "value";
    r.set(interpolate(r, t >= 1.0f ? 1.0f : easeInline(static_cast<Ease>(r.ease), t)));
    if (r.flags & kHasUpdate) {
        stage = "onUpdate";
        c.onUpdate();
    }
    if (t >= 1.0f) {
        setFlags(r, c, r.flags | kFinished);
        complete(r, c, stage);
        return false;
    }
    return true;
}

// Every step the straight line in stepArray does not take. A tween that is started, alive,
// without onUpdate and strictly between its start and end still takes the straight line's
// formula here (the line only leaves it near the end, where it needs the end itself). False
// when the tween is finished or its target is gone. Out of line, so the fast path stays a
// short loop.
template <class T>
[[gnu::noinline]] bool stepSlow(Record<T>& r, ColdOf<T>& c, double now, const char*& stage) {
    float t = 0;
    if ((r.flags & (kStarted | kFinished | kHasUpdate)) == kStarted && now >= r.start && now < c.end &&
        (t = static_cast<float>((now - r.start) * r.inverseDuration)) < 1.0f && targetAlive(r)) {
        setRunning(r, t);
        return true;
    }
    const bool running = advance(r, c, now, stage);
    stage = "value";
    return running;
}

template <class T>
void stepArray(Lane<T>& lane, double scaledNow, double unscaledNow, const FailureReporter& onFailure) {
    const std::size_t n = lane.hot.size();
    // Callbacks never move these arrays (tweens they make wait in the pending ones), so their
    // starts are read once, not after every setter call.
    Record<T>* const records = lane.hot.data();
    std::unique_ptr<ColdOf<T>>* const colds = lane.cold.data();
    const double clocks[2] = {scaledNow, unscaledNow};  // indexed by the kUnscaled bit
    bool anyDone = false;
    // What is running, for the failure line. The fast path only sets values, so it leaves this
    // at "value"; the slow path and the failure handler put it back.
    const char* stage = "value";
    std::size_t i = 0;
    // The try sits outside the loop; after a failure the loop resumes with the next tween.
    while (i < n) {
        try {
            for (; i < n; ++i) {
                Record<T>& r = records[i];
                const std::uint8_t flags = r.flags;
                const double now = clocks[flags & kUnscaled];
                // The common case is the straight line: started, alive, no onUpdate, past the
                // start and with progress surely short of the end (so below 1); the bound holds
                // the flags' part of that (see Common). Everything else goes the long way, which
                // still takes the straight line's formula where it applies.
                const float t = static_cast<float>((now - r.start) * r.inverseDuration);
                if (!(inFastRange(t, r.fastBelowBits) && targetAlive(r))) [[unlikely]] {
                    if (!stepSlow(r, *colds[i], now, stage)) anyDone = true;
                    continue;
                }
                setRunning(r, t);
            }
        } catch (...) {
            Record<T>& r = records[i];
            setFlags(r, *colds[i], r.flags | kFinished);  // stopped: one log line, not one every frame
            anyDone = true;
            const std::string what = std::string(stage) + " of tween on " + targetName(*colds[i]);
            ++i;
            stage = "value";
            if (onFailure) onFailure(what, currentErrorText());
        }
    }
    if (anyDone) lane.sweep();
}

template <class T>
void adoptPending(Arrays<T>& a) {
    for (std::size_t i = 0; i < a.pending.hot.size(); ++i)
        if (!(a.pending.hot[i].flags & kFinished)) a.live.push(std::move(a.pending.hot[i]), std::move(a.pending.cold[i]));
    a.pending.clear();
}

// A record and what it seldom touches.
struct Found {
    Common* hot = nullptr;
    Cold* cold = nullptr;
};

template <class T>
Found findIn(Lane<T>& lane, std::uint32_t id) {
    auto it = std::lower_bound(lane.cold.begin(), lane.cold.end(), id,
                               [](const std::unique_ptr<ColdOf<T>>& c, std::uint32_t x) { return c->id < x; });
    if (it == lane.cold.end() || (*it)->id != id) return {};
    const auto k = static_cast<std::size_t>(it - lane.cold.begin());
    return {&lane.hot[k], it->get()};
}

template <class T>
constexpr std::uint8_t kindOf() {
    if constexpr (std::is_same_v<T, float>) return 0;
    else if constexpr (std::is_same_v<T, int>) return 1;
    else if constexpr (std::is_same_v<T, Vec3>) return 2;
    else if constexpr (std::is_same_v<T, Color>) return 3;
    else return 4;
}

}  // namespace

struct TweenHandle::Store {
    std::tuple<Arrays<float>, Arrays<int>, Arrays<Vec3>, Arrays<Color>, Arrays<Quat>> arrays;
    std::uint32_t nextId = 1;
    int stepping = 0;  // nesting depth of step(); new tweens wait while it is above 0

    template <class F>
    void forEach(F&& f) {
        std::apply([&](auto&... a) { (f(a), ...); }, arrays);
    }

    Found find(std::uint8_t kind, std::uint32_t id) {
        Found found;
        std::size_t k = 0;
        forEach([&](auto& a) {
            if (k++ != kind || found.hot) return;
            found = findIn(a.live, id);
            if (!found.hot) found = findIn(a.pending, id);
        });
        return found;
    }
};

namespace {
// The record behind a handle, or nothing when it is finished and swept or its world is gone.
template <class F>
void withRecord(const std::weak_ptr<TweenHandle::Store>& store, std::uint8_t kind, std::uint32_t id, F&& f) {
    if (auto s = store.lock())
        if (Found r = s->find(kind, id); r.hot) f(*r.hot, *r.cold);
}

void setFlag(Common& r, const Cold& c, std::uint8_t bit, bool on) {
    setFlags(r, c, on ? r.flags | bit : r.flags & ~static_cast<unsigned>(bit));
}
}  // namespace

TweenHandle& TweenHandle::setDelay(float seconds) {
    withRecord(store_, kind_, id_, [&](Common& r, Cold& c) {
        c.delay = seconds;
        retime(r, c);
    });
    return *this;
}
TweenHandle& TweenHandle::setEase(Ease e) {
    withRecord(store_, kind_, id_, [&](Common& r, Cold&) { r.ease = static_cast<std::uint8_t>(e); });
    return *this;
}
TweenHandle& TweenHandle::setUnscaled(bool on) {
    withRecord(store_, kind_, id_, [&](Common& r, Cold& c) {
        setFlag(r, c, kUnscaled, on);
        retime(r, c);
    });
    return *this;
}
TweenHandle& TweenHandle::setOnStart(std::function<void()> f) {
    withRecord(store_, kind_, id_, [&](Common& r, Cold& c) {
        setFlag(r, c, kHasStart, static_cast<bool>(f));
        c.onStart = std::move(f);
    });
    return *this;
}
TweenHandle& TweenHandle::setOnUpdate(std::function<void()> f) {
    withRecord(store_, kind_, id_, [&](Common& r, Cold& c) {
        setFlag(r, c, kHasUpdate, static_cast<bool>(f));
        c.onUpdate = std::move(f);
    });
    return *this;
}
TweenHandle& TweenHandle::setOnComplete(std::function<void()> f) {
    withRecord(store_, kind_, id_, [&](Common& r, Cold& c) {
        setFlag(r, c, kHasComplete, static_cast<bool>(f));
        c.onComplete = std::move(f);
    });
    return *this;
}
void TweenHandle::kill() {
    withRecord(store_, kind_, id_, [](Common& r, Cold& c) { setFlags(r, c, r.flags | kFinished); });
}
bool TweenHandle::isRunning() const {
    bool running = false;
    withRecord(store_, kind_, id_, [&](Common& r, Cold&) { running = !(r.flags & kFinished); });
    return running;
}

Tweens::Tweens(FailureReporter onFailure)
    : store_(std::make_shared<TweenHandle::Store>()), onFailure_(std::move(onFailure)) {}

Tweens::~Tweens() = default;

template <class T>
TweenHandle Tweens::add(Ref<Tracked> target, std::function<T()> get, std::function<void(T)> set, T to,
                        float duration, RotationPath path) {
    Record<T> r;
    if (Tracked* p = target.get()) {
        r.slot = p->handleSlot();
        r.generation = p->handleGeneration();
    }  // else never alive (see Common), so the tween stops at its first step
    r.to = to;
    if constexpr (std::is_same_v<T, Quat>) r.path = path;
    r.set = std::move(set);
    auto cold = std::make_unique<ColdOf<T>>();
    const std::uint32_t id = store_->nextId++;
    cold->id = id;
    cold->target = target;
    cold->createdScaled = scaledNow_;
    cold->createdUnscaled = unscaledNow_;
    cold->duration = duration;
    cold->get = std::move(get);
    retime(r, *cold);
    Arrays<T>& a = std::get<Arrays<T>>(store_->arrays);
    (store_->stepping > 0 ? a.pending : a.live).push(std::move(r), std::move(cold));
    return TweenHandle(store_, kindOf<T>(), id);
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<float()> get, std::function<void(float)> set, float to,
                          float duration) {
    return add<float>(target, std::move(get), std::move(set), to, duration, {});
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<int()> get, std::function<void(int)> set, int to,
                          float duration) {
    return add<int>(target, std::move(get), std::move(set), to, duration, {});
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                          float duration) {
    return add<Vec3>(target, std::move(get), std::move(set), to, duration, {});
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<Color()> get, std::function<void(Color)> set,
                          Color to, float duration) {
    return add<Color>(target, std::move(get), std::move(set), to, duration, {});
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<Quat()> get, std::function<void(Quat)> set, Quat to,
                          float duration, RotationPath path) {
    return add<Quat>(target, std::move(get), std::move(set), to, duration, path);
}

void Tweens::step(double scaledNow, double unscaledNow) {
    // Tweens made while stepping wait in the pending arrays; they join even when a reporter throws.
    struct Stepping {
        TweenHandle::Store& s;
        explicit Stepping(TweenHandle::Store& st) : s(st) { ++s.stepping; }
        ~Stepping() {
            if (--s.stepping == 0) s.forEach([](auto& a) { adoptPending(a); });
        }
    } stepping(*store_);
    store_->forEach([&](auto& a) { stepArray(a.live, scaledNow, unscaledNow, onFailure_); });
}

std::size_t Tweens::size() const {
    std::size_t n = 0;
    store_->forEach([&](auto& a) { n += a.live.hot.size() + a.pending.hot.size(); });
    return n;
}

namespace tween {

namespace {
Tweens& tweensOf(Object& o) { return o.world().tweens(); }

TweenHandle vec(Object& o, Vec3 to, float d, Vec3 (Object::*get)() const, void (Object::*set)(Vec3)) {
    Object* p = &o;
    return tweensOf(o).value(Ref<Tracked>(&o), std::function<Vec3()>([p, get] { return (p->*get)(); }),
                             std::function<void(Vec3)>([p, set](Vec3 v) { (p->*set)(v); }), to, d);
}

TweenHandle axis(Object& o, int which, float to, float d, Vec3 (Object::*get)() const, void (Object::*set)(Vec3)) {
    Object* p = &o;
    auto pick = [which](Vec3 v) { return which == 0 ? v.x : which == 1 ? v.y : v.z; };
    return tweensOf(o).value(
        Ref<Tracked>(&o), std::function<float()>([p, get, pick] { return pick((p->*get)()); }),
        std::function<void(float)>([p, get, set, which](float f) {
            Vec3 v = (p->*get)();
            (which == 0 ? v.x : which == 1 ? v.y : v.z) = f;
            (p->*set)(v);
        }),
        to, d);
}

TweenHandle rot(Object& o, Vec3 euler, float d, RotationPath path, Quat (Object::*get)() const,
                void (Object::*set)(Quat)) {
    Object* p = &o;
    return tweensOf(o).value(Ref<Tracked>(&o), std::function<Quat()>([p, get] { return (p->*get)(); }),
                             std::function<void(Quat)>([p, set](Quat q) { (p->*set)(q); }), Quat::euler(euler), d,
                             path);
}
}  // namespace

TweenHandle move(Object& o, Vec3 to, float d) { return vec(o, to, d, &Object::position, &Object::setPosition); }
TweenHandle moveX(Object& o, float to, float d) { return axis(o, 0, to, d, &Object::position, &Object::setPosition); }
TweenHandle moveY(Object& o, float to, float d) { return axis(o, 1, to, d, &Object::position, &Object::setPosition); }
TweenHandle moveZ(Object& o, float to, float d) { return axis(o, 2, to, d, &Object::position, &Object::setPosition); }
TweenHandle moveLocal(Object& o, Vec3 to, float d) {
    return vec(o, to, d, &Object::localPosition, &Object::setLocalPosition);
}
TweenHandle moveLocalX(Object& o, float to, float d) {
    return axis(o, 0, to, d, &Object::localPosition, &Object::setLocalPosition);
}
TweenHandle moveLocalY(Object& o, float to, float d) {
    return axis(o, 1, to, d, &Object::localPosition, &Object::setLocalPosition);
}
TweenHandle moveLocalZ(Object& o, float to, float d) {
    return axis(o, 2, to, d, &Object::localPosition, &Object::setLocalPosition);
}
TweenHandle rotate(Object& o, Vec3 eulerTo, float d, RotationPath path) {
    return rot(o, eulerTo, d, path, &Object::rotation, &Object::setRotation);
}
TweenHandle rotateLocal(Object& o, Vec3 eulerTo, float d, RotationPath path) {
    return rot(o, eulerTo, d, path, &Object::localRotation, &Object::setLocalRotation);
}
TweenHandle scale(Object& o, Vec3 to, float d) { return vec(o, to, d, &Object::localScale, &Object::setLocalScale); }
TweenHandle scaleX(Object& o, float to, float d) { return axis(o, 0, to, d, &Object::localScale, &Object::setLocalScale); }
TweenHandle scaleY(Object& o, float to, float d) { return axis(o, 1, to, d, &Object::localScale, &Object::setLocalScale); }
TweenHandle scaleZ(Object& o, float to, float d) { return axis(o, 2, to, d, &Object::localScale, &Object::setLocalScale); }

}  // namespace tween

}  // namespace engine
