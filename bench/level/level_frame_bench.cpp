// One headless frame of the real game while a level is played by the autopilot: every component,
// physics with its trigger contacts, routines, delayed calls, tweens, particles, the UI step and
// the autopilot itself. Each iteration plays one level, from its scene load to the level-complete
// screen, and times every frame; the counters give the median and the worst frame in
// microseconds and as a percentage of a 16.7 ms frame (60 frames a second); the run_ counters
// cover only the frames while the character runs.
#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/app_settings.h"
#include "app/autopilot.h"
#include "app/game_world.h"
#include "engine/memory_prefs.h"
#include "game/gamemanager.h"
#include "engine_api/engine.h"
#include "shell/uimanager.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr double kFrameBudgetUs = 1e6 / 60.0;

struct LevelTimes {
    std::vector<double> all;      // every frame of the level, in microseconds
    std::vector<double> running;  // frames while the character runs
};

// Plays the stored level `level` once and times its frames.
LevelTimes playLevel(int level) {
    auto prefs = std::make_unique<engine::MemoryPrefs>();
    prefs->setInt("LEVEL", level);
    if (level >= 40) prefs->setInt("LEVELSCOMPLETED", level - 41);
    app::GameWorld headless({}, std::move(prefs), app::loadSettings(std::nullopt, ""));
    engine::World& world = headless.world();
    auto pilot = std::make_unique<app::Autopilot>(world, app::AutopilotOptions{});
    app::Autopilot& autopilot = *pilot;
    world.setInputSource(std::move(pilot));
    headless.startGame();
    while (!GAMEMANAGER::inst) world.step(kStep);  // past the loader

    LevelTimes t;
    using Clock = std::chrono::steady_clock;
    while (autopilot.levelsDone() == 0 && world.time().time < 120) {
        const bool running = GAMEMANAGER::inst && GAMEMANAGER::inst->GAMERUNNING;
        const auto begin = Clock::now();
        world.step(kStep);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
        t.all.push_back(us);
        if (running) t.running.push_back(us);
    }
    return t;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void BM_LevelFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    LevelTimes all;
    for (auto _ : state) {
        LevelTimes t = playLevel(level);
        all.all.insert(all.all.end(), t.all.begin(), t.all.end());
        all.running.insert(all.running.end(), t.running.begin(), t.running.end());
        state.SetIterationTime(std::accumulate(t.all.begin(), t.all.end(), 0.0) / 1e6);
    }
    const double med = median(all.all), top = worst(all.all);
    const double runMed = median(all.running), runTop = worst(all.running);
    state.counters["frames"] = static_cast<double>(all.all.size()) / static_cast<double>(state.iterations());
    state.counters["median_us"] = med;
    state.counters["worst_us"] = top;
    state.counters["median_pct_of_16.7ms"] = 100 * med / kFrameBudgetUs;
    state.counters["worst_pct_of_16.7ms"] = 100 * top / kFrameBudgetUs;
    state.counters["run_median_us"] = runMed;
    state.counters["run_worst_us"] = runTop;
}

// Level 0: one template and the stage; level 45: two templates and the stage.
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(45)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
