// The test world for the advertising tests: the simulated ad network provided as the ads SDK
// and drained in the input phase, an "Ads" object with the facade and the controller, the
// remote settings in force set by the test, and helpers to read the "ads" trace lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/admobhandler_harlow.h"
#include "ads/googleadmobcontroller.h"
#include "ads/orbelbridge.h"
#include "ads/pluginmanager.h"
#include "backends/ads_sim/sim_network.h"
#include "backends/ads_sim/trace_fields.h"
#include "engine_api/engine.h"
#include "promo/orbelsettings.h"
#include "test_world.h"

namespace adstest {

using ads_sim::Format;
using ads_sim::PlayerAction;
using ads_sim::SimConfig;
using nlohmann::json;

constexpr double kStep = 1.0 / 60.0;

/// Delivers application pause changes that a test asks for, one per frame.
class PauseSource final : public engine::InputSource {
public:
    void poll(engine::Input& input, const engine::Time&) override {
        if (next_) input.setPauseChange(*next_);
        next_.reset();
    }
    void request(bool paused) { next_ = paused; }

private:
    std::optional<bool> next_;
};

class AdsWorld : public ::testing::Test {
protected:
    // The test world resets class-wide state as it is made and after it is gone, so tests do not
    // see each other; the network goes after the world.
    void TearDown() override {
        world.reset();
        network.reset();
    }

    /// Makes the world and the network; `configure` sets the controller as the scene would.
    void start(SimConfig config = {}, std::function<void(GoogleAdMobController&)> configure = {},
               std::string version = "1.0.0") {
        engine::Settings settings(json{{"app.version", version}});
        settings.addDefaults(GoogleAdMobController::defaultSettings());
        settings.addDefaults(OrbelBridge::defaultSettings());
        settings.overlay(settingsOverrides, "test");
        world.open({.settings = std::move(settings)});
        engine::World* w = world.get();
        network = std::make_unique<ads_sim::SimAdNetwork>(
            std::move(config), [w] { return w->time().time; },
            [w](const std::string& what, const json& fields) {
                w->trace().emit("ads", ads_sim::traceFields(what, fields));
            });
        world->provide<adsdk::MobileAds>(network.get());
        world->addSystem(engine::FramePhase::Input, [this] {
            network->poll();
            network->waitUntilIdle();
            network->mainThreadDispatcher().drain();
        });
        auto pause = std::make_unique<PauseSource>();
        pauses = pause.get();
        world->setInputSource(std::move(pause));
        world->registerScene(0, "ads", [this, configure](engine::World& w2) {
            engine::Object& ads = w2.createObject("Ads");
            ads.addComponent<OrbelBridge>();
            auto& c = ads.addComponent<GoogleAdMobController>();
            if (configure) configure(c);
            controller = &c;
        });
        world->loadSceneNow(0);
    }

    /// Puts a settings record in force and announces it, as the settings component does.
    void announce(int adsVisibility, int delay = 0, std::string disableAdsVersions = "", std::string msg = "Success") {
        OrbelSettings::basicSettings.adsVisibility = adsVisibility;
        OrbelSettings::basicSettings.delayInAds = delay;
        OrbelSettings::basicSettings.disableAdsVersions = std::move(disableAdsVersions);
        OrbelSettings::GameSettingsFetchNotifies.notify(msg);
    }

    void run(double seconds) { world->runFor(seconds, kStep); }
    /// Runs until the game clock reaches `t`.
    void runTo(double t) {
        while (world->time().time + 1e-9 < t) world->step(kStep);
    }
    double now() const { return world->time().time; }

    std::vector<json> adsLines() const { return world->trace().linesOf("ads"); }
    /// The "ads" lines whose call or event is `name`.
    std::vector<json> lines(const std::string& name) const {
        std::vector<json> found;
        for (const json& line : adsLines()) {
            if (line.value("call", "") == name || line.value("event", "") == name) found.push_back(line);
        }
        return found;
    }
    std::size_t count(const std::string& name) const { return lines(name).size(); }
    /// The "ads" lines of call `name` for `unit`.
    std::vector<json> linesFor(const std::string& name, const std::string& unit) const {
        std::vector<json> found;
        for (const json& line : lines(name)) {
            if (line.value("unit", "") == unit) found.push_back(line);
        }
        return found;
    }
    /// Loads of the interstitial's own unit (the text-only one uses the same call).
    std::size_t interstitialLoads() const {
        return linesFor("LoadInterstitial", GoogleAdMobController::android_Interstitial_Id).size();
    }
    bool logged(const std::string& level, const std::string& msg) const {
        for (const json& line : world->trace().linesOf("log")) {
            if (line.value("level", "") == level && line.value("msg", "") == msg) return true;
        }
        return false;
    }

    json settingsOverrides = json::object();         // applied over the defaults by start()
    std::unique_ptr<ads_sim::SimAdNetwork> network;  // outlives the world and its ad objects
    testworld::TestWorld world;
    GoogleAdMobController* controller = nullptr;
    PauseSource* pauses = nullptr;
};

}  // namespace adstest
