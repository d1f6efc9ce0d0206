// The demo scene: a lamp that blinks from a routine, a cube that slides back and forth by tweens,
// a greeting logged by a delayed call, and one use of each scene facility: a ball rolling through
// a trigger (physics), a waving figure (animation), a sparkle (particles), a chime (audio), a
// counter on screen (UI) and a second camera switched on and off.
#include "content/demo_scene.h"

#include <cmath>

#include "engine_api/animation.h"
#include "engine_api/audio.h"
#include "engine_api/camera.h"
#include "engine_api/engine.h"
#include "engine_api/mesh.h"
#include "engine_api/particles.h"
#include "engine_api/physics.h"
#include "engine_api/ui.h"

namespace content {

namespace {

// Builds one scene in which each moving part drives itself once its component starts: from an
// endless routine, a tween that restarts itself, a delayed call or a per-frame update. The builder
// creates the objects and hands components references to one another. The longest path begins with
// the rolling ball: its collider enters the gate's trigger, and the gate's handler passes that
// single event on to the text, particles, sound and animator. Components test each reference
// before using it, so an unset one costs only its own effect.
class Blinker : public engine::Component {
public:
    explicit Blinker(engine::Object* lamp) : lamp_(lamp) {}

protected:
    void start() override { startRoutine(blink()); }

private:
    // Waits before it toggles, so the lamp keeps its initial state for the first half second and a
    // full on-off cycle takes one second. The routine belongs to the separate "blinker" object,
    // not to the lamp whose active state it changes.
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
    // Flips the direction before using it: outward_ starts false, so the first move goes to x = 2,
    // the next to −2, and so on. Each finished tween calls this method again, which keeps the
    // motion going without an update method. Every leg lasts one second whatever its distance.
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

/// On the gate: when the ball rolls through, count it on screen, sparkle, chime and wave.
class Gate : public engine::Component {
public:
    engine::Ref<engine::ui::Text> counter;
    engine::Ref<engine::ParticleSystem> sparkle;
    engine::Ref<engine::AudioSource> chime;
    std::shared_ptr<engine::AudioClip> chimeClip;
    engine::Ref<engine::Animator> figure;

protected:
    // Does not filter by tag: whichever collider enters is counted, and its tag is only printed.
    void onTriggerEnter(engine::Collider& other) override {
        ++passes_;
        if (auto* t = counter.get()) t->setText("balls through the gate: " + std::to_string(passes_) + " (" + other.object().tag() + ")");
        if (auto* p = sparkle.get()) p->play();
        if (auto* a = chime.get()) a->playOneShot(chimeClip);
        if (auto* f = figure.get()) {
            // The integer is the running count, 1 on the first pass and 2 on the second, not a
            // fixed state number. It is set before the trigger, so both are in place together.
            f->setInteger("action", passes_);
            f->setTrigger("clap");
        }
    }

private:
    int passes_ = 0;
};

/// Rolls its kinematic ball back and forth through the gate.
class Roller : public engine::Component {
protected:
    void update() override {
        // Summing deltaTime makes the speed independent of the frame rate. The sine swings z
        // between 2 and 8 around the gate at z = 5. With radius 0.5 and a gate half-depth of 0.1,
        // the ball overlaps the trigger while z is within 0.6 of 5, and it leaves on both sides,
        // so each crossing can count anew.
        phase_ += world().time().deltaTime;
        object().setPosition({0, 0.5f, 5 + 3 * std::sin(phase_)});
    }

private:
    float phase_ = 0;
};

/// Switches the overview camera on and off every two seconds.
class CameraSwitch : public engine::Component {
public:
    engine::Ref<engine::Camera> overview;

protected:
    void start() override { startRoutine(toggle()); }

private:
    // The builder leaves the overview camera disabled, so this turns it on after two seconds and
    // off after four.
    engine::Routine toggle() {
        for (;;) {
            co_await engine::WaitSeconds(2.0);
            if (auto* c = overview.get()) c->setEnabled(!c->enabled());
        }
    }
};

// 4410 samples at 22050 a second last 0.2 seconds, long enough for 176 cycles of the 880 Hz tone.
std::shared_ptr<engine::AudioClip> makeChime() {
    std::vector<float> samples(4410);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float t = static_cast<float>(i) / 22050.0f;
        // The last factor falls in a straight line from 1 towards 0, so the tone ends without a
        // click. Halfway, at sample 2205, the peak is 0.3 × 0.5 = 0.15.
        samples[i] = 0.3f * std::sin(2 * 3.14159265f * 880 * t) * (1 - static_cast<float>(i) / samples.size());
    }
    return engine::AudioClip::fromFloat("chime", 1, 22050, std::move(samples));
}

// The gate comes last because it stores references to the counter and figure, which must exist by
// then.
void buildFacilities(engine::World& w) {
    engine::Object& mainCamera = w.createObject("Main Camera");
    mainCamera.setTag(engine::Camera::kMainCameraTag);
    mainCamera.setPosition({0, 3, -4});
    mainCamera.setEulerAngles({20, 0, 0});
    mainCamera.addComponent<engine::Camera>();
    engine::Object& overviewObject = w.createObject("overview camera");
    overviewObject.setPosition({8, 6, 5});
    overviewObject.setEulerAngles({30, -90, 0});
    auto& overview = overviewObject.addComponent<engine::Camera>();
    overview.setDepth(1);
    overview.setEnabled(false);
    w.createObject("camera switch").addComponent<CameraSwitch>().overview = &overview;

    engine::Object& ball = w.createObject("ball");
    ball.setTag("Player");
    ball.addComponent<engine::MeshRenderer>(engine::Mesh::sphere(0.5f, 16, 12), std::make_shared<engine::Material>());
    ball.addComponent<engine::Collider>(engine::ColliderShape::Sphere).setRadius(0.5f);
    // Roller sets the position directly each frame, so the body is kinematic and gravity is off;
    // otherwise the simulation would compete for the ball's place.
    ball.addComponent<engine::Rigidbody>().setKinematic(true).setUseGravity(false);
    ball.addComponent<Roller>();

    engine::Object& figureObject = w.createObject("figure");
    figureObject.setPosition({2, 0, 5});
    auto& figure = figureObject.addComponent<engine::Animator>(2);

    engine::ui::Canvas& canvas = engine::ui::createCanvas(w, "hud");
    auto& counter = engine::ui::createText(w, "counter", canvas.object(),
                                           engine::ui::RectLayout::at({0.5f, 0.1f}, {}, {900, 100}), "", 60);

    engine::Object& gateObject = w.createObject("gate");
    gateObject.setPosition({0, 0.5f, 5});
    gateObject.addComponent<engine::Collider>(engine::ColliderShape::Box, true).setSize({3, 2, 0.2f});
    auto& sparkle = w.createObject("sparkle", &gateObject).addComponent<engine::ParticleSystem>();
    sparkle.bursts = {{0, 30}};
    auto& chime = gateObject.addComponent<engine::AudioSource>();
    auto& gate = gateObject.addComponent<Gate>();
    gate.counter = &counter;
    gate.sparkle = &sparkle;
    gate.chime = &chime;
    gate.chimeClip = makeChime();
    gate.figure = &figure;
}

}  // namespace

void registerDemoScene(engine::World& world, int buildIndex) {
    world.registerScene(buildIndex, "demo", [](engine::World& w) {
        engine::Object& lamp = w.createObject("lamp");
        w.createObject("blinker").addComponent<Blinker>(&lamp);
        w.createObject("cube").addComponent<Slider>();
        w.createObject("greeter").addComponent<Greeter>();
        buildFacilities(w);
    });
}

}  // namespace content
