// Tweens: typed value tweens, the stepping rule and the transform helpers.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <type_traits>

#include "engine_api/object.h"
#include "engine_api/tween.h"
#include "engine_api/world.h"

namespace engine {

namespace {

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

// What a step seldom touches: read at the start, by callbacks, for a failure line or when the
// delay or clock changes. Kept on the heap so that the running records stay small; its address
// does not move with the array.
struct Cold {
    virtual ~Cold() = default;
    Ref<Tracked> target;
    std::function<void()> onStart, onUpdate, onComplete;
    double createdScaled = 0, createdUnscaled = 0;  // both clocks, for a later setUnscaled()
    float duration = 0, delay = 0;
};

template <class T>
struct ColdOf final : Cold {
    std::function<T()> get;
};

// What every record has, whatever its value type; what a handle reads and writes. The times are
// kept ready for the step (start and end on the tween's own clock, the inverse duration), so a
// running tween costs two compares and a multiply; the fields they come from are in Cold.
struct Common {
    double start = 0;  // created + delay
    double end = 0;    // start + duration - kSlack: from here the tween is over
    double inverseDuration = 0;  // 0 for a tween of no length, which is over at its start
    // The target's handle, checked inline every step. A tween without a target has generation 1
    // in slot 0, which is never in use, so it is never alive.
    std::uint32_t slot = 0, generation = 1;
    std::uint8_t flags = 0;
    std::uint8_t ease = static_cast<std::uint8_t>(Ease::OutQuad);
    std::uint32_t id = 0;
    std::unique_ptr<Cold> cold;

    // Recomputes the step's times after the delay or the clock changed.
    void retime() {
        const double created = (flags & kUnscaled) ? cold->createdUnscaled : cold->createdScaled;
        start = created + cold->delay;
        end = start + cold->duration - kSlack;
        inverseDuration = cold->duration > 0 ? 1.0 / cold->duration : 0.0;
    }
};

struct NoPath {};

template <class T>
struct Record : Common {
    T from{}, to{};
    [[no_unique_address]] std::conditional_t<std::is_same_v<T, Quat>, RotationPath, NoPath> path;
    std::function<void(T)> set;
};

// Running tweens, and the ones made while a step runs: those wait for the next frame, and
// keeping them apart means no callback ever moves the array being stepped.
template <class T>
struct Arrays {
    std::vector<Record<T>> live, pending;
};

// Out-quad's t(2 - t) is t + t(1 - t): linear plus a part that this table, indexed by the ease,
// weighs in (1 for out-quad, 0 for linear). The step evaluates both without a branch between them.
static_assert(static_cast<int>(Ease::InOutBounce) < 32, "every ease indexes the table below");
constexpr auto kOutQuadPart = [] {
    std::array<float, 32> part{};
    part[static_cast<std::size_t>(Ease::OutQuad)] = 1.0f;
    return part;
}();

// The liveness check of Tracked::isAlive without its generation test: no record holds
// generation 0 (see Common), and a free slot holds 0.
inline bool targetAlive(const Common& r) {
    return r.slot < detail::liveSlots && detail::liveGenerations[r.slot] == r.generation;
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

std::string targetName(const Cold& c) {
    Tracked* target = c.target.get();
    if (const auto* o = dynamic_cast<const Object*>(target)) return o->name();
    if (const auto* k = dynamic_cast<const Component*>(target)) return k->name();
    return target ? "a value" : "a destroyed object";
}

// The first play after the delay: reads the start value and runs onStart. False when the tween
// was stopped or lost its target in onStart. Out of line: it runs once per tween.
template <class T>
[[gnu::noinline]] bool begin(Record<T>& r, const char*& stage) {
    r.flags |= kStarted;
    stage = "start value";
    r.from = static_cast<ColdOf<T>&>(*r.cold).get();
    if (r.flags & kHasStart) {
        stage = "onStart";
        r.cold->onStart();
    }
    // The getter or onStart may have stopped the tween or destroyed its target.
    if ((r.flags & kFinished) || !targetAlive(r)) {
        r.flags |= kFinished;
        return false;
    }
    return true;
}

template <class T>
[[gnu::noinline]] void complete(Record<T>& r, const char*& stage) {
    if ((r.flags & kHasComplete) && targetAlive(r)) {
        stage = "onComplete";
        r.cold->onComplete();
    }
}

// Advances one tween to its clock, for every case the step's fast path leaves out: waiting for
// its delay, starting, ending, with onUpdate, stopped or without its target. False when it is
// finished or its target is gone. Out of line, so the fast path stays a short loop.
template <class T>
[[gnu::noinline]] bool advance(Record<T>& r, double now, const char*& stage) {
    if (r.flags & kFinished) return false;
    if (!targetAlive(r)) {  // the target is gone: stop without callbacks
        r.flags |= kFinished;
        return false;
    }
    const double local = now - r.start;
    if (local < -kSlack) return true;
    if (!(r.flags & kStarted) && !begin(r, stage)) return false;
    float t = static_cast<float>(std::clamp(local * r.inverseDuration, 0.0, 1.0));
    if (r.inverseDuration == 0 || now >= r.end) t = 1.0f;
    stage = "value";
    r.set(interpolate(r, t >= 1.0f ? 1.0f : easeInline(static_cast<Ease>(r.ease), t)));
    if (r.flags & kHasUpdate) {
        stage = "onUpdate";
        r.cold->onUpdate();
    }
    if (t >= 1.0f) {
        r.flags |= kFinished;
        complete(r, stage);
        return false;
    }
    return true;
}

template <class T>
void stepArray(std::vector<Record<T>>& v, double scaledNow, double unscaledNow, const FailureReporter& onFailure) {
    const std::size_t n = v.size();
    // Callbacks never move this array (tweens they make wait in the pending one), so its start
    // is read once, not after every setter call.
    Record<T>* const records = v.data();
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
                // The common case is the straight line: started, alive, no onUpdate, strictly
                // between start and end. Everything else goes the long way. t is computed once
                // the clock is known to be before the end, so it is below 1 there.
                float t = 0;
                if (!((flags & (kStarted | kFinished | kHasUpdate)) == kStarted && now >= r.start && now < r.end &&
                      (t = static_cast<float>((now - r.start) * r.inverseDuration)) < 1.0f && targetAlive(r)))
                    [[unlikely]] {
                    if (!advance(r, now, stage)) anyDone = true;
                    stage = "value";
                    continue;
                }
                // Linear and out-quad, the two eases most tweens use, are one formula.
                const std::uint8_t ease = r.ease;
                float e = t + kOutQuadPart[ease & 31u] * (t * (1.0f - t));
                if ((ease | 2u) != static_cast<std::uint8_t>(Ease::OutQuad)) [[unlikely]]
                    e = evaluateEase(static_cast<Ease>(ease), t);
                r.set(interpolate(r, e));
            }
        } catch (...) {
            Record<T>& r = records[i];
            r.flags |= kFinished;  // stopped: one log line, not one every frame
            anyDone = true;
            ++i;
            const std::string what = std::string(stage) + " of tween on " + targetName(*r.cold);
            stage = "value";
            if (onFailure) onFailure(what, currentErrorText());
        }
    }
    if (anyDone) std::erase_if(v, [](const Common& r) { return (r.flags & kFinished) != 0; });
}

template <class T>
void adoptPending(Arrays<T>& a) {
    for (Record<T>& r : a.pending)
        if (!(r.flags & kFinished)) a.live.push_back(std::move(r));
    a.pending.clear();
}

template <class T>
Common* findIn(std::vector<Record<T>>& v, std::uint32_t id) {
    auto it = std::lower_bound(v.begin(), v.end(), id, [](const Common& r, std::uint32_t x) { return r.id < x; });
    return it != v.end() && it->id == id ? &*it : nullptr;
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

    Common* find(std::uint8_t kind, std::uint32_t id) {
        Common* found = nullptr;
        std::size_t k = 0;
        forEach([&](auto& a) {
            if (k++ != kind || found) return;
            found = findIn(a.live, id);
            if (!found) found = findIn(a.pending, id);
        });
        return found;
    }
};

namespace {
// The record behind a handle, or null when it is finished and swept or its world is gone.
template <class F>
void withRecord(const std::weak_ptr<TweenHandle::Store>& store, std::uint8_t kind, std::uint32_t id, F&& f) {
    if (auto s = store.lock())
        if (Common* r = s->find(kind, id)) f(*r);
}

void setFlag(Common& r, std::uint8_t bit, bool on) {
    r.flags = static_cast<std::uint8_t>(on ? r.flags | bit : r.flags & ~bit);
}
}  // namespace

TweenHandle& TweenHandle::setDelay(float seconds) {
    withRecord(store_, kind_, id_, [&](Common& r) {
        r.cold->delay = seconds;
        r.retime();
    });
    return *this;
}
TweenHandle& TweenHandle::setEase(Ease e) {
    withRecord(store_, kind_, id_, [&](Common& r) { r.ease = static_cast<std::uint8_t>(e); });
    return *this;
}
TweenHandle& TweenHandle::setUnscaled(bool on) {
    withRecord(store_, kind_, id_, [&](Common& r) {
        setFlag(r, kUnscaled, on);
        r.retime();
    });
    return *this;
}
TweenHandle& TweenHandle::setOnStart(std::function<void()> f) {
    withRecord(store_, kind_, id_, [&](Common& r) {
        setFlag(r, kHasStart, static_cast<bool>(f));
        r.cold->onStart = std::move(f);
    });
    return *this;
}
TweenHandle& TweenHandle::setOnUpdate(std::function<void()> f) {
    withRecord(store_, kind_, id_, [&](Common& r) {
        setFlag(r, kHasUpdate, static_cast<bool>(f));
        r.cold->onUpdate = std::move(f);
    });
    return *this;
}
TweenHandle& TweenHandle::setOnComplete(std::function<void()> f) {
    withRecord(store_, kind_, id_, [&](Common& r) {
        setFlag(r, kHasComplete, static_cast<bool>(f));
        r.cold->onComplete = std::move(f);
    });
    return *this;
}
void TweenHandle::kill() {
    withRecord(store_, kind_, id_, [](Common& r) { r.flags |= kFinished; });
}
bool TweenHandle::isRunning() const {
    bool running = false;
    withRecord(store_, kind_, id_, [&](Common& r) { running = !(r.flags & kFinished); });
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
    r.id = store_->nextId++;
    r.to = to;
    if constexpr (std::is_same_v<T, Quat>) r.path = path;
    r.set = std::move(set);
    auto cold = std::make_unique<ColdOf<T>>();
    cold->target = target;
    cold->createdScaled = scaledNow_;
    cold->createdUnscaled = unscaledNow_;
    cold->duration = duration;
    cold->get = std::move(get);
    r.cold = std::move(cold);
    r.retime();
    const std::uint32_t id = r.id;
    Arrays<T>& a = std::get<Arrays<T>>(store_->arrays);
    (store_->stepping > 0 ? a.pending : a.live).push_back(std::move(r));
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
    store_->forEach([&](auto& a) { n += a.live.size() + a.pending.size(); });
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
