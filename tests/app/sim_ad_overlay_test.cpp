// The window's ad overlay: a full-screen test ad covers the game with a close button that really
// closes it, and a loaded banner shows as a strip.
#include <gtest/gtest.h>

#include "app/game_world.h"
#include "app/sim_ad_overlay.h"
#include "app/studio_services.h"
#include "backends/ads_sim/sim_network.h"
#include "engine_api/engine.h"
#include "test_world.h"

namespace {

// Drives a test ad from loading to closing by tapping its on-screen button, and checks which
// overlay objects exist at each stage. The tap comes from this input source: a name put in `next`
// is tapped at the following poll and then cleared, so one assignment gives one tap. The world
// owns the source, and the test keeps a reference to it to set the name later.
struct Tapper : engine::InputSource {
    std::string next;
    void poll(engine::Input& input, const engine::Time&) override {
        if (!next.empty()) input.tapButton(next);
        next.clear();
    }
};

TEST(SimAdOverlay, AFullScreenAdCoversTheGameUntilItsCloseButtonIsTapped) {
    testworld::TestGame test(testworld::Setup{});
    app::GameWorld& game = test.owner();
    engine::World& w = game.world();
    game.enableStudio(nlohmann::json{{"player", "manual"}, {"latency", 0.1}}, true);
    auto tapper = std::make_unique<Tapper>();
    // The reference is taken before the pointer is moved into the world, as `tapper` is null
    // afterwards.
    Tapper& taps = *tapper;
    w.setInputSource(std::move(tapper));
    ads_sim::SimAdNetwork& network = game.studio()->ads();
    app::installSimAdOverlay(w, network);

    auto ad = network.createInterstitialAd("ca-app-pub-3940256099942544/1033173712");
    ad->loadAd({});
    auto banner = network.createBannerView("ca-app-pub-3940256099942544/6300978111", adsdk::AdSize::banner(),
                                           adsdk::AdPosition::Bottom);
    banner->loadAd({});
    // Half a second leaves ample room for the 0.1 latency set above, so both ads can finish
    // loading.
    w.runFor(0.5, 1.0 / 60);
    ASSERT_TRUE(ad->isLoaded());
    EXPECT_NE(w.find("test banner"), nullptr);
    EXPECT_EQ(w.find("test ad"), nullptr);

    ad->show();
    w.runFor(0.2, 1.0 / 60);
    ASSERT_NE(w.find("test ad"), nullptr);
    w.runFor(10, 1.0 / 60);  // a manual player: the ad stays until closed
    ASSERT_NE(w.find("test ad"), nullptr);

    taps.next = "test ad close";
    w.runFor(0.2, 1.0 / 60);
    EXPECT_EQ(w.find("test ad"), nullptr);
    bool closed = false;
    // The empty default lets trace lines without an "input" field pass through as no match.
    for (const auto& line : w.trace().linesOf("ads")) closed = closed || line.value("input", "") == "CloseTapped";
    EXPECT_TRUE(closed);
}

}  // namespace
