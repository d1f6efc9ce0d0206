// Tweens: typed value tweens, the stepping rule and the transform helpers.
#include <algorithm>
#include <cmath>

#include "platform/object.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace engine {

namespace {

template <class T>
class ValueTween final : public TweenBase {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T to)
        : get_(std::move(get)), set_(std::move(set)), to_(to) {}

protected:
    void begin() override { from_ = get_(); }
    void apply(float e) override { set_(interpolate(e)); }

private:
    T interpolate(float e) const {
        if constexpr (std::is_same_v<T, float>) return lerp(from_, to_, e);
        else if constexpr (std::is_same_v<T, int>) return static_cast<int>(std::lround(lerp(static_cast<float>(from_), static_cast<float>(to_), e)));
        else if constexpr (std::is_same_v<T, Vec3>) return Vec3::lerp(from_, to_, e);
        else return Color::lerp(from_, to_, e);
    }
    std::function<T()> get_;
    std::function<void(T)> set_;
    T from_{}, to_;
};

class RotationTween final : public TweenBase {
public:
    RotationTween(std::function<Quat()> get, std::function<void(Quat)> set, Quat to, RotationPath path)
        : get_(std::move(get)), set_(std::move(set)), to_(to), path_(path) {}

protected:
    void begin() override { from_ = get_(); }
    void apply(float e) override {
        Quat q = Quat::slerp(from_, to_, e);
        // Extra turns are added about the local axis; whole turns end where the shortest way ends.
        if (path_.fullTurns != 0) q = q * Quat::angleAxis(360.0f * static_cast<float>(path_.fullTurns) * e, path_.axis);
        set_(q);
    }

private:
    std::function<Quat()> get_;
    std::function<void(Quat)> set_;
    Quat from_, to_;
    RotationPath path_;
};

}  // namespace

std::string Tweens::targetName(const TweenBase& t) {
    Tracked* target = t.target.get();
    if (const auto* o = dynamic_cast<const Object*>(target)) return o->name();
    if (const auto* c = dynamic_cast<const Component*>(target)) return c->name();
    return target ? "a value" : "a destroyed object";
}

bool TweenBase::advance(double scaledNow, double unscaledNow) {
    if (finished_) return false;
    if (!target) {  // the target is gone: stop without callbacks
        finished_ = true;
        return false;
    }
    double elapsed = unscaled ? unscaledNow - createdUnscaled : scaledNow - createdScaled;
    double local = elapsed - delay;
    if (local < -1e-6) return true;
    if (!started_) {
        started_ = true;
        stage_ = "start value";
        begin();
        stage_ = "onStart";
        if (onStart) onStart();
        if (finished_ || !target) return !(finished_ = true);
    }
    float t = duration <= 0 ? 1.0f : static_cast<float>(std::clamp(local / duration, 0.0, 1.0));
    if (local >= duration - 1e-6) t = 1.0f;
    stage_ = "value";
    apply(t >= 1.0f ? 1.0f : evaluateEase(ease, t));
    stage_ = "onUpdate";
    if (onUpdate) onUpdate();
    if (t >= 1.0f) {
        finished_ = true;
        stage_ = "onComplete";
        if (onComplete && target) onComplete();
        return false;
    }
    return true;
}

TweenHandle Tweens::add(std::shared_ptr<TweenBase> t, Ref<Tracked> target, float duration) {
    t->target = target;
    t->duration = duration;
    t->createdScaled = scaledNow_;
    t->createdUnscaled = unscaledNow_;
    tweens_.push_back(t);
    return TweenHandle(std::move(t));
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<float()> get, std::function<void(float)> set, float to,
                          float duration) {
    return add(std::make_shared<ValueTween<float>>(std::move(get), std::move(set), to), target, duration);
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<int()> get, std::function<void(int)> set, int to,
                          float duration) {
    return add(std::make_shared<ValueTween<int>>(std::move(get), std::move(set), to), target, duration);
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                          float duration) {
    return add(std::make_shared<ValueTween<Vec3>>(std::move(get), std::move(set), to), target, duration);
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<Color()> get, std::function<void(Color)> set,
                          Color to, float duration) {
    return add(std::make_shared<ValueTween<Color>>(std::move(get), std::move(set), to), target, duration);
}

TweenHandle Tweens::value(Ref<Tracked> target, std::function<Quat()> get, std::function<void(Quat)> set, Quat to,
                          float duration, RotationPath path) {
    return add(std::make_shared<RotationTween>(std::move(get), std::move(set), to, path), target, duration);
}

void Tweens::step(double scaledNow, double unscaledNow) {
    // Tweens made by callbacks during this step wait for the next frame.
    const std::size_t n = tweens_.size();
    bool anyDone = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Hold a reference: a callback may add tweens and move the vector's storage.
        TweenBase* t = tweens_[i].get();
        bool running = true;
        guard([&] { running = t->advance(scaledNow, unscaledNow); },
              [&](const std::string& error) {
                  t->kill();  // stopped: one log line, not one every frame
                  running = false;
                  if (onFailure_) onFailure_(std::string(t->stage_) + " of tween on " + targetName(*t), error);
              });
        if (!running) anyDone = true;
    }
    if (anyDone) std::erase_if(tweens_, [](const std::shared_ptr<TweenBase>& t) { return t->finished(); });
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
