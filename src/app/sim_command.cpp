// The headless runner: data folder, store, settings, scenario, world, scenes, then frames.
#include "app/sim_command.h"

#include <cstdio>
#include <iostream>

#include "app/app_settings.h"
#include "app/data_folder.h"
#include "backends/sqlite/sqlite_prefs.h"
#include "content/demo_scene.h"
#include "platform/engine.h"
#include "platform/scenario.h"

namespace app {

int runSim(const SimOptions& o) {
    try {
        engine::Scenario scenario;
        if (o.scenario) scenario = engine::Scenario::fromFile(*o.scenario);
        const std::string dataDir = resolveDataFolder(o.data, o.fresh);
        engine::Settings settings = loadSettings(o.settings, dataDir);

        std::vector<std::string> storeErrors;
        auto store = backends::SqlitePrefs::open(dataDir + "/prefs.db",
                                                 [&](const std::string& e) { storeErrors.push_back(e); });
        scenario.applyPrefs(*store);

        const double dt = o.dt.value_or(scenario.dt.value_or(settings.getDouble("sim.defaultStep")));
        if (!(dt > 0 && dt <= 1)) throw std::runtime_error("--dt must be above 0 and at most 1");
        engine::WorldOptions wo;
        wo.seed = o.seed.value_or(scenario.seed.value_or(1));
#ifndef NDEBUG
        wo.development = true;
#endif
        wo.development = wo.development || o.editor;
        engine::World world(wo, std::move(store), std::move(settings));
        if (o.trace) {
            std::string why;
            if (!world.trace().openFile(*o.trace, &why)) throw std::runtime_error(why);
        }
        for (auto& e : storeErrors) world.log().error(e);
        world.input().setSensitivity(static_cast<float>(world.settings().getDouble("input.mouseSensitivity")));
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
