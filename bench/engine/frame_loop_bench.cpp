// Per-frame cost of the frame loop with many live components doing trivial work, against a
// reference that makes the same virtual call after the same checks over a plain vector
// (bare_loop.h; compiled apart, so the call stays a real virtual call).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bare_loop.h"
#include "engine/memory_prefs.h"
#include "engine_api/engine.h"

namespace {

struct Counter : engine::Component {
    int* sink;
    explicit Counter(int* s) : sink(s) {}
    void update() override { ++*sink; }
};

void perComponent(benchmark::State& state) {
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

void BM_FrameLoop(benchmark::State& state) {
    engine::World world({}, std::make_unique<engine::MemoryPrefs>());
    world.log().setConsole(false);
    int sink = 0;
    for (int i = 0; i < state.range(0); ++i) world.createObject("c").addComponent<Counter>(&sink);
    world.step(1.0 / 60);  // start hooks
    for (auto _ : state) world.step(1.0 / 60);
    benchmark::DoNotOptimize(sink);
    perComponent(state);
}

void BM_ReferenceLoop(benchmark::State& state) {
    int sink = 0;
    auto items = bench::makeBareCounters(static_cast<std::size_t>(state.range(0)), &sink);
    std::vector<bench::BareItem*> list;
    for (auto& item : items) list.push_back(item.get());
    for (auto _ : state) bench::runBareUpdates(list);
    benchmark::DoNotOptimize(sink);
    perComponent(state);
}

}  // namespace

BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ReferenceLoop)->Arg(1000)->Arg(10000);
