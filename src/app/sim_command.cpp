// The headless runner: data folder, store, settings, scenario, world, scenes, then frames.
#include "app/sim_command.h"

#include <cstdio>
#include <iostream>

#include "app/app_settings.h"
#include "app/autopilot.h"
#include "app/data_folder.h"
#include "app/game_clock_http_client.h"
#include "app/game_world.h"
#include "app/preference_store.h"
#include "app/studio_services.h"
#include "ads/gameconstants_harlow.h"
#include "backends/ads_sim/sim_network.h"
#include "content/demo_scene.h"
#include "engine_api/class_state.h"
#include "engine_api/engine.h"
#include "engine_api/scenario.h"
#include "engine_api/texture.h"

namespace app {

namespace {

// Game seconds a level may take before the run counts as stuck (a level takes about 35 s from
// the intro to NEXT).
constexpr double kSecondsPerLevel = 120;

// The real game: loader, then the game scene, with the autopilot (wrapping the scenario's own
// input) playing until the levels are done or the time is up.
int runGame(const SimOptions& o, const engine::Scenario& scenario, GameWorld& headless, double dt) {
    engine::World& world = headless.world();
    auto pilot = std::make_unique<Autopilot>(world, AutopilotOptions::fromJson(scenario.autopilot),
                                             std::make_unique<engine::ScriptedInput>(scenario));
    Autopilot& autopilot = *pilot;
    autopilot.onLevel([](const LevelReport& r) { std::printf("%s\n", r.line().c_str()); });
    autopilot.setFullScreenAd([&headless] { return headless.fullScreenAdUp(); });
    world.setInputSource(std::move(pilot));
    headless.followOrientation(scenario);
    headless.startApplication();

    const int levels = o.levels.value_or(0);
    const double limit = o.seconds.value_or(levels > 0 ? kSecondsPerLevel * levels : 10.0);
    const double end = world.time().unscaledTime + limit;
    while (world.time().unscaledTime < end - dt * 0.5 && (levels == 0 || autopilot.levelsDone() < levels) &&
           !headless.quitRequested())
        world.step(dt);
    // One more frame so that the last tap (NEXT) is answered by the game.
    if (levels > 0 && autopilot.levelsDone() >= levels) world.step(dt);
    std::printf("sim: %d levels, %lld frames, %.2f s of game time\n", autopilot.levelsDone(),
                static_cast<long long>(world.time().frameCount), world.time().time);
    if (headless.quitRequested()) {
        std::printf("sim: the game was left from its exit screen\n");
        return 0;
    }
    if (levels > 0 && autopilot.levelsDone() < levels) {
        std::fprintf(stderr, "weighin sim: only %d of %d levels finished in %.0f s of game time\n",
                     autopilot.levelsDone(), levels, limit);
        return 3;
    }
    return 0;
}

}  // namespace

int runSim(const SimOptions& o) {
    // Every run starts from the class-wide fields' first values, also when a program runs the
    // command more than once: the same seed then gives the same trace.
    engine::ClassStateReset::resetAll();
    try {
        if (o.demo && (o.levels || o.autopilot))
            throw std::runtime_error("--demo runs the demonstration scene, which has no levels and no autopilot");
        engine::Scenario scenario;
        if (o.scenario) scenario = engine::Scenario::fromFile(*o.scenario);
        const std::string dataDir = resolveDataFolder(o.data, o.fresh);
        engine::Settings settings = loadSettings(o.settings, dataDir);
        applyScenarioSettings(settings, scenario, o.studio.value_or(""));
        GameConstants_Harlow::persistentDataPath = dataDir;

        PreferenceStore store = openPreferenceStore(dataDir, settings);
        scenario.applyPrefs(*store.prefs);

        const double dt = o.dt.value_or(scenario.dt.value_or(settings.value(kDefaultStepSetting)));
        if (!(dt > 0 && dt <= 1)) throw std::runtime_error("--dt must be above 0 and at most 1");
        engine::WorldOptions wo;
        wo.seed = o.seed.value_or(scenario.seed.value_or(1));
#ifndef NDEBUG
        wo.development = true;
#endif
        wo.development = wo.development || o.editor;
        GameWorld headless(wo, std::move(store.prefs), std::move(settings));
        engine::World& world = headless.world();
        if (o.trace) {
            std::string why;
            if (!world.trace().openFile(*o.trace, &why)) throw std::runtime_error(why);
        }
        store.log->attach(world.log());
        if (!o.demo) {
            // Replies reach the game on the game clock, a set latency after the request, so
            // the same seed and server data give the same trace however fast the machine is.
            auto replies = onGameClock(world);
            try {
                headless.enableStudio(scenario.ads, true, replies);
            } catch (const std::invalid_argument& e) {
                throw std::runtime_error(e.what());  // bad ad behaviour in the scenario
            }
            return runGame(o, scenario, headless, dt);
        }
        // The demonstration scene: the engine's facilities at work, driven by the scenario alone.
        world.setInputSource(std::make_unique<engine::ScriptedInput>(scenario));
        content::registerDemoScene(world, 0);
        world.loadSceneNow(0);
        const double seconds = o.seconds.value_or(10.0);
        world.runFor(seconds, dt);
        std::printf("sim: %lld frames, %.2f s of game time\n", static_cast<long long>(world.time().frameCount),
                    world.time().time);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "weighin sim: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace app
