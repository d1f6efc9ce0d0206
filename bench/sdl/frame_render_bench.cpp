// Drawn frames of the real game at the phone size of 540 × 960: each iteration plays one level
// with the autopilot and the renderer on, waiting for the GPU at the end of every frame so the
// time is what a frame really costs. Counters give the median and 95th-percentile frame of the
// whole level and of the frames while the character runs, in milliseconds, with the key light's
// shadows and without. A second benchmark counts, for every screen the level passes through
// (the scene, and whether the character runs), the draw calls, state changes and shader programs
// of its frames as the renderer counts them. A third times the start: window, context, world,
// assets, scenes and the first drawn frame.
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <memory>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/app_settings.h"
#include "app/autopilot.h"
#include "app/game_world.h"
#include "backends/sdl/gl_renderer.h"
#include "backends/sdl/offscreen_target.h"
#include "backends/sdl/sdl_window.h"
#include "engine/memory_prefs.h"
#include "game/gamemanager.h"
#include "engine_api/engine.h"
#include "platform/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;
constexpr int kWidth = 540, kHeight = 960;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::ptrdiff_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<std::size_t>(k)];
}

/// Everything a drawn run needs, made and taken down in the right order.
struct DrawnGame {
    DrawnGame()
        : window(hiddenWindow()), target(kWidth, kHeight),
          headless({}, std::make_unique<engine::MemoryPrefs>(), app::loadSettings(std::nullopt, "")) {
        engine::World& w = headless.world();
        w.log().setConsole(false);
        w.provide<engine::Screen>(&screen);
        backends::sdl::RendererOptions ro;
        ro.fontPath = w.settings().getString("ui.fontPath");
        renderer = std::make_unique<backends::sdl::GlRenderer>(w, ro, &target);
    }
    ~DrawnGame() { renderer.reset(); }
    static backends::sdl::WindowOptions hiddenWindow() {
        backends::sdl::WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        o.width = kWidth;
        o.height = kHeight;
        return o;
    }
    /// One frame, drawn and finished on the GPU.
    void frame() {
        headless.world().step(kStep);
        glFinish();
    }

    backends::sdl::SdlWindow window;
    backends::sdl::OffscreenTarget target;
    engine::Screen screen{kWidth, kHeight, engine::ScreenOrientation::Portrait};
    app::GameWorld headless;
    std::unique_ptr<backends::sdl::GlRenderer> renderer;
};

void BM_DrawnLevelFrame(benchmark::State& state) {
    std::vector<double> all, running;
    for (auto _ : state) {
        DrawnGame game;
        game.renderer->scene().lighting.shadows = state.range(0) != 0;
        engine::World& world = game.headless.world();
        auto pilot = std::make_unique<app::Autopilot>(world, app::AutopilotOptions{});
        app::Autopilot& autopilot = *pilot;
        world.setInputSource(std::move(pilot));
        game.headless.startGame();
        while (!GAMEMANAGER::inst) game.frame();  // past the loader
        double total = 0;
        while (autopilot.levelsDone() == 0 && world.time().time < 120) {
            const bool run = GAMEMANAGER::inst && GAMEMANAGER::inst->GAMERUNNING;
            const auto begin = Clock::now();
            game.frame();
            const double t = ms(begin, Clock::now());
            total += t;
            all.push_back(t);
            if (run) running.push_back(t);
        }
        state.SetIterationTime(total / 1000);
        world.setInputSource(nullptr);
    }
    state.counters["frames"] = static_cast<double>(all.size()) / static_cast<double>(state.iterations());
    state.counters["median_ms"] = percentile(all, 0.5);
    state.counters["p95_ms"] = percentile(all, 0.95);
    state.counters["run_median_ms"] = percentile(running, 0.5);
    state.counters["run_p95_ms"] = percentile(running, 0.95);
}
// Argument: shadows on (1) or off (0).
BENCHMARK(BM_DrawnLevelFrame)->Arg(1)->Arg(0)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The median and the largest of each count over one screen's frames.
struct ScreenCounts {
    std::vector<double> draws, uiDraws, changes, programs, meshes, shadows;
    double uiDrawsOfMax = 0;
};

void BM_DrawCallsPerScreen(benchmark::State& state) {
    std::map<std::string, ScreenCounts> screens;
    for (auto _ : state) {
        DrawnGame game;
        engine::World& world = game.headless.world();
        auto pilot = std::make_unique<app::Autopilot>(world, app::AutopilotOptions{});
        app::Autopilot& autopilot = *pilot;
        world.setInputSource(std::move(pilot));
        game.headless.startGame();
        const auto started = Clock::now();
        while (autopilot.levelsDone() == 0 && world.time().time < 120) {
            const bool run = GAMEMANAGER::inst && GAMEMANAGER::inst->GAMERUNNING;
            game.frame();
            const std::string screen = world.sceneName(world.activeSceneIndex()) + (run ? "_running" : "");
            const backends::sdl::GlCounters& c = game.renderer->counters();
            ScreenCounts& counts = screens[screen];
            if (counts.draws.empty() || c.drawCalls > percentile(counts.draws, 1.0)) counts.uiDrawsOfMax = c.uiDrawCalls;
            counts.draws.push_back(c.drawCalls);
            counts.uiDraws.push_back(c.uiDrawCalls);
            counts.changes.push_back(c.stateChanges);
            counts.programs.push_back(c.programsUsedCount());
            counts.meshes.push_back(game.renderer->sceneStats().meshesDrawn);
            counts.shadows.push_back(game.renderer->sceneStats().shadowCasters);
        }
        state.SetIterationTime(ms(started, Clock::now()) / 1000);
        world.setInputSource(nullptr);
    }
    for (auto& [screen, c] : screens) {
        state.counters[screen + "_draws_median"] = percentile(c.draws, 0.5);
        state.counters[screen + "_draws_max"] = percentile(c.draws, 1.0);
        state.counters[screen + "_ui_draws_median"] = percentile(c.uiDraws, 0.5);
        state.counters[screen + "_ui_draws_of_max"] = c.uiDrawsOfMax;
        state.counters[screen + "_changes_median"] = percentile(c.changes, 0.5);
        state.counters[screen + "_programs_max"] = percentile(c.programs, 1.0);
        // Of the draws: the meshes and the shadow casters; the rest are runs of quads.
        state.counters[screen + "_meshes_median"] = percentile(c.meshes, 0.5);
        state.counters[screen + "_shadow_casters_median"] = percentile(c.shadows, 0.5);
    }
}
BENCHMARK(BM_DrawCallsPerScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartToFirstDrawnFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto begin = Clock::now();
        DrawnGame game;
        game.headless.startGame();
        game.frame();
        state.SetIterationTime(ms(begin, Clock::now()) / 1000);
    }
}
BENCHMARK(BM_StartToFirstDrawnFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
