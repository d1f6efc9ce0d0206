// Tweens: a value animated through a getter and a setter over a duration, with an optional
// delay, an easing and callbacks. Made through World::tweens() or the helpers at the bottom.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine_api/frame_guard.h"
#include "engine_api/math.h"
#include "engine_api/ref.h"

namespace engine {

class Object;

/// Easing curves (Robert Penner's set). OutQuad is the default.
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

/// The eased progress for linear progress t in [0, 1].
float evaluateEase(Ease ease, float t);

/// The eased progress, with the two common curves computed in place.
inline float easeInline(Ease ease, float t) {
    if (ease == Ease::Linear) return t;
    if (ease == Ease::OutQuad) return t * (2.0f - t);
    return evaluateEase(ease, t);
}

/// How a rotation tween turns.
struct RotationPath {
    /// Extra full turns about this local axis on the way (0: the shortest way).
    Vec3 axis{0, 1, 0};
    int fullTurns = 0;
};

class Tweens;

/// A handle to configure a tween right after making it, or to stop it later. It stays safe to
/// use after the tween has finished or its world is gone (then it does nothing).
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle& setDelay(float seconds);
    TweenHandle& setEase(Ease e);
    /// Runs on the unscaled clock (ignores the time scale).
    TweenHandle& setUnscaled(bool on = true);
    TweenHandle& setOnStart(std::function<void()> f);
    TweenHandle& setOnUpdate(std::function<void()> f);
    TweenHandle& setOnComplete(std::function<void()> f);
    /// Stops the tween where it is, without completion callbacks.
    void kill();
    bool isRunning() const;

    struct Store;  ///< the world's tween arrays (defined with the tweens)

private:
    friend class Tweens;
    TweenHandle(std::weak_ptr<Store> store, std::uint8_t kind, std::uint32_t id)
        : store_(std::move(store)), kind_(kind), id_(id) {}
    std::weak_ptr<Store> store_;
    std::uint8_t kind_ = 0;  // which array: float, int, vector, colour, rotation
    std::uint32_t id_ = 0;   // increasing with creation, so each array is sorted by it
};

/// The world's tweens. A new tween never cancels another on the same target; a tween whose
/// target is destroyed stops silently, without callbacks. A tween whose getter, setter or
/// callback throws stops there; the failure goes to the reporter ("onComplete of tween on
/// <object>") and the other tweens go on. Running tweens are kept by value, one array per
/// value type, so stepping them walks contiguous memory; a step runs the float tweens, then the
/// int, vector, colour and rotation ones, each kind in the order they were made.
class Tweens {
public:
    explicit Tweens(FailureReporter onFailure);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    /// Float, int (rounded to a whole number at every step), vector, colour and rotation tweens.
    TweenHandle value(Ref<Tracked> target, std::function<float()> get, std::function<void(float)> set,
                      float to, float duration);
    TweenHandle value(Ref<Tracked> target, std::function<int()> get, std::function<void(int)> set, int to,
                      float duration);
    TweenHandle value(Ref<Tracked> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                      float duration);
    TweenHandle value(Ref<Tracked> target, std::function<Color()> get, std::function<void(Color)> set,
                      Color to, float duration);
    TweenHandle value(Ref<Tracked> target, std::function<Quat()> get, std::function<void(Quat)> set, Quat to,
                      float duration, RotationPath path = {});

    /// Steps every tween that exists now; called by the world in the tween phase.
    void step(double scaledNow, double unscaledNow);
    /// The clocks at creation, set by the world at the start of each frame.
    void setClock(double scaledNow, double unscaledNow) { scaledNow_ = scaledNow; unscaledNow_ = unscaledNow; }
    /// How many tweens are held (running, or finished and not yet swept at the end of a step).
    std::size_t size() const;

private:
    template <class T>
    TweenHandle add(Ref<Tracked> target, std::function<T()> get, std::function<void(T)> set, T to, float duration,
                    RotationPath path);
    std::shared_ptr<TweenHandle::Store> store_;
    double scaledNow_ = 0, unscaledNow_ = 0;
    FailureReporter onFailure_;
};

/// Transform helpers. Positions and rotations are world values unless the name says local.
namespace tween {
TweenHandle move(Object& o, Vec3 to, float duration);
TweenHandle moveX(Object& o, float to, float duration);
TweenHandle moveY(Object& o, float to, float duration);
TweenHandle moveZ(Object& o, float to, float duration);
TweenHandle moveLocal(Object& o, Vec3 to, float duration);
TweenHandle moveLocalX(Object& o, float to, float duration);
TweenHandle moveLocalY(Object& o, float to, float duration);
TweenHandle moveLocalZ(Object& o, float to, float duration);
/// Rotation to Euler angles in degrees; the shortest way unless `path` adds full turns.
TweenHandle rotate(Object& o, Vec3 eulerTo, float duration, RotationPath path = {});
TweenHandle rotateLocal(Object& o, Vec3 eulerTo, float duration, RotationPath path = {});
TweenHandle scale(Object& o, Vec3 to, float duration);
TweenHandle scaleX(Object& o, float to, float duration);
TweenHandle scaleY(Object& o, float to, float duration);
TweenHandle scaleZ(Object& o, float to, float duration);
}  // namespace tween

}  // namespace engine
