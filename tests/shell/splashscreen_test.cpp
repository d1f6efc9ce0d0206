// The splash: without a big picture it leaves for the loader scene after 3 + 0.5 + 0.65 s, and it
// shows a ready app-open ad on the way.
#include "ads_world.h"
#include "shell/splashscreen.h"

namespace adstest {
namespace {

class Splash : public AdsWorld {
protected:
    /// The ads scene of the fixture with the splash on it, and an empty loader scene.
    void startSplash(SimConfig config = {}) {
        start(std::move(config), [](GoogleAdMobController& c) { c.object().addComponent<SplashScreen>(); });
        world->registerScene(1, "loader", [](engine::World& w) { w.createObject("loader"); });
    }
    /// The game-clock time at which scene `index` was loaded, or -1.
    double loadedAt(int index) const {
        for (const json& line : world->trace().linesOf("scene"))
            if (line["index"] == index) return line["t"].get<double>();
        return -1;
    }
};

TEST_F(Splash, WithoutABigPictureItLoadsTheLoaderAfterItsFixedWaits) {
    startSplash();
    const double begin = now();
    run(5.0);
    ASSERT_EQ(world->activeSceneIndex(), 1);
    const double waited = loadedAt(1) - begin;
    EXPECT_GE(waited, 4.15 - 1e-6);
    EXPECT_LE(waited, 4.15 + 2 * kStep);  // the first frame starts it, the load ends a frame
    EXPECT_EQ(count("ShowAppOpen"), 0u);
}

TEST_F(Splash, AReadyAppOpenAdIsShownBeforeTheLoaderScene) {
    SimConfig config;
    config.format(Format::AppOpen).adSeconds = 1.0;
    startSplash(config);
    announce(1);  // ads allowed: the app-open ad loads during the splash
    run(5.0);
    auto shows = lines("ShowAppOpen");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_LT(shows[0]["t"].get<double>(), loadedAt(1));
    EXPECT_GE(shows[0]["t"].get<double>(), 3.5);
}

}  // namespace
}  // namespace adstest
