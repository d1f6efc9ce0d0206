// StudioServices: installs the HTTP client and the ad network into a world and polls them.
#include "app/studio_services.h"

#include "app/play_command.h"

#include "backends/ads_sim/sim_network.h"
#include "backends/ads_sim/trace_fields.h"
#include "backends/net/curl_http_client.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "promo/studio_address.h"

namespace app {

namespace {

constexpr const char* kStudioBaseUrlKey = "studio.baseUrl";

}  // namespace

StudioServices::StudioServices(engine::World& world, const nlohmann::json& ads, bool waitForAdEvents)
    : world_(world) {
    // A mistyped address would only show later as failed fetches; refuse it before anything starts.
    if (world.settings().has(kStudioBaseUrlKey)) {
        const std::string problem = promo::studioAddressProblem(world.settings().getString(kStudioBaseUrlKey));
        if (!problem.empty()) {
            throw engine::SettingsError(std::string("setting \"") + kStudioBaseUrlKey + "\": " + problem);
        }
    }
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
    system_ = world.addSystem(engine::FramePhase::Input, [this, w, waitForAdEvents] {
        http_->poll();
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

bool setStudioAddress(engine::Settings& settings, const std::string& url) {
    if (!settings.has("studio.baseUrl")) return false;
    settings.set("studio.baseUrl", studioBaseUrl(url));
    return true;
}

std::string studioBaseUrl(const std::string& serverAddress) {
    if (const std::string problem = promo::studioAddressProblem(serverAddress); !problem.empty()) {
        throw engine::SettingsError(problem);
    }
    std::string base = serverAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/orbel/mobile/";
}

}  // namespace app
