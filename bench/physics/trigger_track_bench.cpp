// Per-frame cost of trigger detection with 100, 1,000 and 10,000 pickups along a track and one
// runner weaving through them, for a whole frame of the world; beside it, what a plain scan of
// every pickup's distance costs, to show how each grows with the number of pickups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "backends/physics/bullet_physics.h"
#include "engine/memory_prefs.h"
#include "platform/engine.h"
#include "platform/physics.h"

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

void BM_TriggerTrack(benchmark::State& state) {
    const int pickups = static_cast<int>(state.range(0));
    engine::World world({}, std::make_unique<engine::MemoryPrefs>());
    world.log().setConsole(false);
    backends::BulletPhysics physics(world);
    long contacts = 0;

    for (int i = 0; i < pickups; ++i) {
        engine::Object& p = world.createObject("Pickup");
        p.setTag("Food");
        p.setPosition(pickupPosition(i));
        p.addComponent<engine::Collider>(engine::ColliderShape::Sphere, true).setRadius(kPickupRadius);
        p.addComponent<ContactCount>(&contacts);
    }
    engine::Object& runner = world.createObject("Runner");
    runner.setTag("Player");
    runner.addComponent<engine::Collider>(engine::ColliderShape::Capsule).setRadius(0.35f).setHeight(1.8f);
    runner.addComponent<engine::Rigidbody>().setKinematic(true);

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
