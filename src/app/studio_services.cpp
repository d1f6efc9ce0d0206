// StudioServices: installs the HTTP client and the ad network into a world and polls them.
#include "app/studio_services.h"

#include "backends/ads_sim/sim_network.h"
#include "backends/ads_sim/trace_fields.h"
#include "backends/net/curl_http_client.h"
#include "platform/http.h"

namespace app {

StudioServices::StudioServices(engine::World& world, const nlohmann::json& ads, bool waitForAdEvents,
                               const HttpDecorator& decorate)
    : world_(world) {
    http_ = std::make_unique<backends::CurlHttpClient>(backends::CurlHttpClient::fromSettings(world.settings()));
    if (decorate) decorated_ = decorate(*http_);
    served_ = decorated_ ? decorated_.get() : http_.get();
    engine::World* w = &world;
    ads_ = std::make_unique<ads_sim::SimAdNetwork>(
        ads_sim::SimConfig::fromJson(ads.is_object() ? ads : nlohmann::json::object()),
        [w] { return w->time().time; },
        [w](const std::string& what, const nlohmann::json& fields) {
            w->trace().emit("ads", ads_sim::traceFields(what, fields));
        });
    world.provide<engine::HttpClient>(served_);
    world.provide<adsdk::MobileAds>(ads_.get());
    system_ = world.addSystem(engine::FramePhase::Input, [this, w, waitForAdEvents] {
        served_->poll();
        ads_->poll();
        if (waitForAdEvents) ads_->waitUntilIdle();
        try {
            ads_->mainThreadDispatcher().drain();
        } catch (const std::exception& e) {
            w->log().error(std::string("ad event handler failed: ") + e.what());
        }
    });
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
