// The studio's services in a world: a throwing ad event handler is logged like any other failure
// of game code, and the frame goes on.
#include <gtest/gtest.h>

#include "app/studio_services.h"
#include "backends/ads_sim/sim_network.h"
#include "engine_api/engine.h"
#include "test_world.h"

namespace {

TEST(StudioServices, AThrowingAdEventHandlerIsLoggedAndTheFrameGoesOn) {
    testworld::TestWorld world(testworld::Setup{});
    engine::World& w = *world;
    app::StudioServices studio(w, nlohmann::json::object(), true);
    int later = 0;
    auto& dispatcher = studio.ads().mainThreadDispatcher();
    dispatcher.post([] { throw 42; });
    dispatcher.post([&] { ++later; });
    ASSERT_NO_THROW(world.step());
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(testworld::loggedError(w, "ad event handler failed: unknown exception"));
}

}  // namespace
