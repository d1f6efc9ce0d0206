// StudioServices: installs the HTTP client and the ad network into a world and polls them.
#include "app/studio_services.h"

#include "backends/ads_sim/sim_network.h"
#include "backends/ads_sim/trace_fields.h"
#include "backends/net/curl_http_client.h"
#include "platform/http.h"

namespace app {

StudioServices::StudioServices(engine::World& world, const nlohmann::json& ads, bool waitForAdEvents)
    : world_(world) {
    http_ = std::make_unique<backends::CurlHttpClient>(backends::CurlHttpClient::fromSettings(world.settings()));
    engine::World* w = &world;
    ads_ = std::make_unique<ads_sim::SimAdNetwork>(
        ads_sim::SimConfig::fromJson(ads.is_object() ? ads : nlohmann::json::object()),
        [w] { return w->time().time; },
        [w](const std::string& what, const nlohmann::json& fields) {
            w->trace().emit("ads", ads_sim::traceFields(what, fields));
        });
    world.provide<engine::HttpClient>(http_.get());
    world.provide<adsdk::MobileAds>(ads_.get());
    // A throwing ad event handler is logged like any other failure of game code.
    ads_->mainThreadDispatcher().setFailureHandler(
        [w](const std::string& error) { w->logFailure("ad event handler", error); });
    system_ = world.addSystem(
        engine::FramePhase::Input,
        [this, waitForAdEvents] {
            http_->poll();
            ads_->poll();
            if (waitForAdEvents) ads_->waitUntilIdle();
            ads_->mainThreadDispatcher().drain();
        },
        "studio services");
}

StudioServices::~StudioServices() {
    world_.removeSystem(system_);
    world_.provide<engine::HttpClient>(nullptr);
    world_.provide<adsdk::MobileAds>(nullptr);
}

std::string studioBaseUrl(const std::string& serverAddress) {
    std::string base = serverAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/orbel/mobile/";
}

}  // namespace app
