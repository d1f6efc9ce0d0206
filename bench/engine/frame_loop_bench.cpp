// Per-frame cost of the frame loop with many live components doing trivial work, against the
// limit: a bare loop making the same virtual calls over a vector.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/memory_prefs.h"
#include "platform/engine.h"

namespace {

struct Counter : engine::Component {
    int* sink;
    explicit Counter(int* s) : sink(s) {}
    void update() override { ++*sink; }
};

void BM_FrameLoop(benchmark::State& state) {
    engine::World world({}, std::make_unique<engine::MemoryPrefs>());
    world.log().setConsole(false);
    int sink = 0;
    for (int i = 0; i < state.range(0); ++i) world.createObject("c").addComponent<Counter>(&sink);
    world.step(1.0 / 60);  // start hooks
    for (auto _ : state) world.step(1.0 / 60);
    benchmark::DoNotOptimize(sink);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

struct Bare {
    virtual ~Bare() = default;
    virtual void update() = 0;
};
struct BareCounter : Bare {
    int* sink;
    explicit BareCounter(int* s) : sink(s) {}
    void update() override { ++*sink; }
};

void BM_BareVirtualLoop(benchmark::State& state) {
    int sink = 0;
    std::vector<std::unique_ptr<Bare>> items;
    for (int i = 0; i < state.range(0); ++i) items.push_back(std::make_unique<BareCounter>(&sink));
    for (auto _ : state)
        for (auto& b : items) b->update();
    benchmark::DoNotOptimize(sink);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000);
BENCHMARK(BM_BareVirtualLoop)->Arg(1000)->Arg(10000);
