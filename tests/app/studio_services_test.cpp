// The studio's services in a world: a throwing ad event handler is logged like any other failure
// of game code, and the frame goes on.
#include <gtest/gtest.h>

#include "app/studio_services.h"
#include "backends/ads_sim/sim_network.h"
#include "engine/memory_prefs.h"
#include "engine_api/engine.h"

namespace {

TEST(StudioServices, AThrowingAdEventHandlerIsLoggedAndTheFrameGoesOn) {
    engine::World w({}, std::make_unique<engine::MemoryPrefs>());
    w.trace().keepInMemory();
    w.log().setConsole(false);
    app::StudioServices studio(w, nlohmann::json::object(), true);
    int later = 0;
    auto& dispatcher = studio.ads().mainThreadDispatcher();
    dispatcher.post([] { throw 42; });
    dispatcher.post([&] { ++later; });
    ASSERT_NO_THROW(w.step(1.0 / 60));
    EXPECT_EQ(later, 1);
    bool logged = false;
    for (const auto& l : w.trace().linesOf("log"))
        logged = logged || l["msg"] == "ad event handler failed: unknown exception";
    EXPECT_TRUE(logged);
}

}  // namespace
