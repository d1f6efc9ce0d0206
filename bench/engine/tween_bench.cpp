// 10,000 running float tweens stepped once per frame: ours through getter and setter, against a
// plain loop calling the same std::function setter with the same easing (plain_tweens.cpp), and
// against the tweeny library stepping the same tweens and writing the same values; linear, and
// out-quad.
#include <benchmark/benchmark.h>

#include <cstdint>  // tweeny needs it and does not include it
#include <tweeny/tweeny.h>

#include <memory>
#include <vector>

#include "engine/memory_prefs.h"
#include "plain_tweens.h"
#include "engine_api/engine.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kDuration = 1e6f;  // long enough to run for the whole benchmark

struct Target : engine::Component {};

template <engine::Ease kEase>
void BM_OurTweens(benchmark::State& state) {
    engine::World world({}, std::make_unique<engine::MemoryPrefs>());
    Target& target = world.createObject("t").addComponent<Target>();
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        world.tweens()
            .value(engine::Ref<engine::Tracked>(&target), std::function<float()>([v] { return *v; }),
                   std::function<void(float)>([v](float x) { *v = x; }), 1.0f, kDuration)
            .setEase(kEase);
    }
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        world.tweens().step(now, now);
    }
    benchmark::DoNotOptimize(values.data());
    state.counters["ns_per_tween"] = benchmark::Counter(
        kTweens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <engine::Ease kEase>
void BM_PlainTweens(benchmark::State& state) {
    std::vector<float> values(kTweens, 0.0f);
    bench::PlainTweens tweens;
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        tweens.add(0.0f, 1.0f, 0.0, kDuration, kEase, std::function<void(float)>([v](float x) { *v = x; }));
    }
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        tweens.step(now);
    }
    benchmark::DoNotOptimize(values.data());
    state.counters["ns_per_tween"] = benchmark::Counter(
        kTweens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Easing>
void BM_Tweeny(benchmark::State& state, Easing easing) {
    std::vector<float> values(kTweens, 0.0f);
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i)
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(static_cast<std::uint32_t>(kDuration * 1000)).via(easing));
    for (auto _ : state)
        for (int i = 0; i < kTweens; ++i) values[static_cast<std::size_t>(i)] = tweens[static_cast<std::size_t>(i)].step(16u);
    benchmark::DoNotOptimize(values.data());
    state.counters["ns_per_tween"] = benchmark::Counter(
        kTweens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_OurTweens<engine::Ease::Linear>)->Name("BM_OurTweens");
BENCHMARK(BM_PlainTweens<engine::Ease::Linear>)->Name("BM_PlainTweens");
BENCHMARK_CAPTURE(BM_Tweeny, linear, tweeny::easing::linear)->Name("BM_Tweeny");
BENCHMARK(BM_OurTweens<engine::Ease::OutQuad>)->Name("BM_OurTweens/out_quad");
BENCHMARK(BM_PlainTweens<engine::Ease::OutQuad>)->Name("BM_PlainTweens/out_quad");
BENCHMARK_CAPTURE(BM_Tweeny, out_quad, tweeny::easing::quadraticOut)->Name("BM_Tweeny/out_quad");
