// Per-frame cost of trigger detection with 100, 1,000 and 10,000 pickups along a track and one
// runner weaving through them, for a whole frame of the world; the same with the pickups eaten
// (removed on contact, as food is) while the runner runs; beside them, what a plain scan of
// every pickup's distance costs, to show how each grows with the number of pickups.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "backends/physics/bullet_physics.h"
#include "engine/memory_prefs.h"
#include "engine_api/engine.h"
#include "engine_api/physics.h"
#include "engine_api/ref.h"

namespace {

constexpr int kLanes = 3;
constexpr float kLaneWidth = 1.2f;
constexpr float kRowSpacing = 1.5f;   // a level's density: the track grows with the pickups
constexpr float kPickupRadius = 0.3f;
constexpr float kRunnerSpeed = 8.0f;  // metres per second along +z
constexpr double kFrame = 1.0 / 60.0;

struct ContactCount : engine::Component {
    long* contacts;
    explicit ContactCount(long* c) : contacts(c) {}
    void onTriggerEnter(engine::Collider&) override { ++*contacts; }
};

// A pickup that is eaten: its object is removed at the end of the frame that touched it.
struct Eaten : engine::Component {
    long* eaten;
    explicit Eaten(long* e) : eaten(e) {}
    void onTriggerEnter(engine::Collider& other) override {
        if (other.object().tag() != "Player") return;
        ++*eaten;
        world().destroy(object());
    }
};

engine::Vec3 pickupPosition(int i) {
    const int lane = i % kLanes;
    const int row = i / kLanes;
    return {(static_cast<float>(lane) - 1) * kLaneWidth, 0.5f, 5 + static_cast<float>(row) * kRowSpacing};
}

float trackLength(int pickups) { return 10 + static_cast<float>(pickups / kLanes) * kRowSpacing; }

/// Where the runner is in frame `f`: forward at a steady speed, weaving across the lanes,
/// back to the start at the end of the track.
engine::Vec3 runnerPosition(long f, float length) {
    const float t = static_cast<float>(f) * static_cast<float>(kFrame);
    return {1.3f * std::sin(t * 2.0f), 1.0f, std::fmod(t * kRunnerSpeed, length)};
}

// A pickup: a trigger sphere tagged as food, as the level's food is.
engine::Object& addPickup(engine::World& world, engine::Vec3 at) {
    engine::Object& p = world.createObject("Pickup");
    p.setTag("Food");
    p.setPosition(at);
    p.addComponent<engine::Collider>(engine::ColliderShape::Sphere, true).setRadius(kPickupRadius);
    return p;
}

// The runner: a kinematic capsule the benchmark moves along the track frame by frame.
engine::Object& addRunner(engine::World& world) {
    engine::Object& runner = world.createObject("Runner");
    runner.setTag("Player");
    runner.addComponent<engine::Collider>(engine::ColliderShape::Capsule).setRadius(0.35f).setHeight(1.8f);
    runner.addComponent<engine::Rigidbody>().setKinematic(true);
    return runner;
}

void BM_TriggerTrack(benchmark::State& state) {
    const int pickups = static_cast<int>(state.range(0));
    engine::World world({}, std::make_unique<engine::MemoryPrefs>());
    world.log().setConsole(false);
    backends::BulletPhysics physics(world);
    long contacts = 0;

    for (int i = 0; i < pickups; ++i) addPickup(world, pickupPosition(i)).addComponent<ContactCount>(&contacts);
    engine::Object& runner = addRunner(world);

    const float length = trackLength(pickups);
    long frame = 0;
    for (; frame < 10; ++frame) {  // statics placed, broadphase settled
        runner.setPosition(runnerPosition(frame, length));
        world.step(kFrame);
    }
    contacts = 0;
    for (auto _ : state) {
        runner.setPosition(runnerPosition(frame++, length));
        world.step(kFrame);
    }
    state.counters["contacts_per_frame"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TriggerTrack)->Arg(100)->Arg(1000)->Arg(10000);

// A level's track of `pickups` pickups that the runner runs once from start to end, eating what
// it touches: each eaten pickup is removed at the end of its frame, as food is. At the end of
// the track (outside the timed frames, which are timed one by one) what is left is removed and the track laid anew. Counter:
// pickups eaten and removed per frame.
void BM_TriggerTrackEating(benchmark::State& state) {
    const int pickups = static_cast<int>(state.range(0));
    engine::World world({}, std::make_unique<engine::MemoryPrefs>());
    world.log().setConsole(false);
    backends::BulletPhysics physics(world);
    long eaten = 0;

    std::vector<engine::Ref<engine::Object>> track;
    engine::Object& runner = addRunner(world);

    const float length = trackLength(pickups);
    long frame = 0;
    auto frameOnce = [&] {
        runner.setPosition(runnerPosition(frame++, std::numeric_limits<float>::infinity()));
        world.step(kFrame);
    };
    auto layTrack = [&] {
        for (auto& p : track)
            if (engine::Object* o = p.get()) world.destroy(*o);
        track.clear();
        frame = 0;
        runner.setPosition(runnerPosition(frame, length));
        world.step(kFrame);  // the last track's leftovers removed
        for (int i = 0; i < pickups; ++i) {
            engine::Object& p = addPickup(world, pickupPosition(i));
            p.addComponent<Eaten>(&eaten);
            track.emplace_back(&p);
        }
        for (int f = 0; f < 10; ++f) frameOnce();  // statics placed, broadphase settled
    };
    layTrack();
    eaten = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto begin = Clock::now();
        frameOnce();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        if (runner.position().z > length) {
            const long before = eaten;
            layTrack();
            eaten = before;
        }
    }
    state.counters["eaten_per_frame"] = benchmark::Counter(static_cast<double>(eaten), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TriggerTrackEating)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime();

// The same track without a broadphase: every frame, every pickup's distance to the runner.
void BM_PlainScan(benchmark::State& state) {
    const int pickups = static_cast<int>(state.range(0));
    std::vector<engine::Vec3> centres;
    for (int i = 0; i < pickups; ++i) centres.push_back(pickupPosition(i));
    const float length = trackLength(pickups);
    const float reach = kPickupRadius + 0.35f + 0.9f;  // a sphere round the runner's capsule
    long frame = 0, near = 0;
    for (auto _ : state) {
        const engine::Vec3 r = runnerPosition(frame++, length);
        for (const engine::Vec3& c : centres)
            if ((c - r).length() < reach) ++near;
        benchmark::DoNotOptimize(near);
    }
}
BENCHMARK(BM_PlainScan)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
