// Tweens: a value animated through a getter and a setter over a duration, with an optional
// delay, an easing and callbacks. Made through World::tweens() or the helpers at the bottom.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/guard.h"
#include "platform/math.h"
#include "platform/ref.h"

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

/// One running tween. Values are applied in the world's tween phase.
class TweenBase {
public:
    virtual ~TweenBase() = default;

    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    std::function<void()> onStart;     ///< once, when it first plays (after the delay)
    std::function<void()> onUpdate;    ///< after every step, the value already set
    std::function<void()> onComplete;  ///< once, after the final value is set

    /// Advances to the clock value; returns false when the tween is finished or its target is gone.
    bool advance(double scaledNow, double unscaledNow);
    bool finished() const { return finished_; }
    void kill() { finished_ = true; }

protected:
    friend class Tweens;
    virtual void begin() = 0;          // reads the start value
    virtual void apply(float eased) = 0;
    Ref<Tracked> target;
    double createdScaled = 0, createdUnscaled = 0;
    bool started_ = false, finished_ = false;
    const char* stage_ = "value";  // what advance() is running, for the failure line
};

/// A handle to configure a tween right after making it, or to stop it later.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenBase> t) : t_(std::move(t)) {}
    TweenHandle& setDelay(float seconds) { t_->delay = seconds; return *this; }
    TweenHandle& setEase(Ease e) { t_->ease = e; return *this; }
    /// Runs on the unscaled clock (ignores the time scale).
    TweenHandle& setUnscaled(bool on = true) { t_->unscaled = on; return *this; }
    TweenHandle& setOnStart(std::function<void()> f) { t_->onStart = std::move(f); return *this; }
    TweenHandle& setOnUpdate(std::function<void()> f) { t_->onUpdate = std::move(f); return *this; }
    TweenHandle& setOnComplete(std::function<void()> f) { t_->onComplete = std::move(f); return *this; }
    /// Stops the tween where it is, without completion callbacks.
    void kill() { if (t_) t_->kill(); }
    bool isRunning() const { return t_ && !t_->finished(); }

private:
    std::shared_ptr<TweenBase> t_;
};

/// How a rotation tween turns.
struct RotationPath {
    /// Extra full turns about this local axis on the way (0: the shortest way).
    Vec3 axis{0, 1, 0};
    int fullTurns = 0;
};

/// The world's tweens. A new tween never cancels another on the same target; a tween whose
/// target is destroyed stops silently, without callbacks. A tween whose getter, setter or
/// callback throws stops there; the failure goes to the reporter ("onComplete of tween on
/// <object>") and the other tweens go on.
class Tweens {
public:
    explicit Tweens(FailureReporter onFailure) : onFailure_(std::move(onFailure)) {}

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
    std::size_t size() const { return tweens_.size(); }

private:
    TweenHandle add(std::shared_ptr<TweenBase> t, Ref<Tracked> target, float duration);
    static std::string targetName(const TweenBase& t);
    std::vector<std::shared_ptr<TweenBase>> tweens_;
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
