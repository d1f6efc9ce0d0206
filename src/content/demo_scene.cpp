// The demo scene: a lamp that blinks from a routine, a cube that slides back and forth by tweens,
// and a greeting logged by a delayed call.
#include "content/demo_scene.h"

#include "platform/engine.h"

namespace content {

namespace {

class Blinker : public engine::Component {
public:
    explicit Blinker(engine::Object* lamp) : lamp_(lamp) {}

protected:
    void start() override { startRoutine(blink()); }

private:
    engine::Routine blink() {
        for (;;) {
            co_await engine::WaitSeconds(0.5);
            if (engine::Object* lamp = lamp_.get()) lamp->setActive(!lamp->activeSelf());
        }
    }
    engine::Ref<engine::Object> lamp_;
};

class Slider : public engine::Component {
protected:
    void start() override { slide(); }

private:
    void slide() {
        outward_ = !outward_;
        engine::tween::moveX(object(), outward_ ? 2.0f : -2.0f, 1.0f)
            .setEase(engine::Ease::InOutCubic)
            .setOnComplete([this] { slide(); });
    }
    bool outward_ = false;
};

class Greeter : public engine::Component {
public:
    void greet() { world().log().info("demo: hello from a delayed call"); }

protected:
    void start() override { invoke(&Greeter::greet, 1.0f); }
};

}  // namespace

void registerDemoScene(engine::World& world, int buildIndex) {
    world.registerScene(buildIndex, "demo", [](engine::World& w) {
        engine::Object& lamp = w.createObject("lamp");
        w.createObject("blinker").addComponent<Blinker>(&lamp);
        w.createObject("cube").addComponent<Slider>();
        w.createObject("greeter").addComponent<Greeter>();
    });
}

}  // namespace content
