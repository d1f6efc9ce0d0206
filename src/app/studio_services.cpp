// StudioServices: installs the HTTP client and the ad network into a world and polls them.
#include "app/studio_services.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "backends/ads_sim/sim_network.h"
#include "backends/ads_sim/trace_fields.h"
#include "backends/net/curl_http_client.h"
#include "backends/net/lazy_http_client.h"
#include "platform/http.h"
#include "engine_api/settings.h"
#include "engine_api/localization.h"
#include "promo/imageloader.h"
#include "promo/studio_address.h"

namespace app {

StudioServices::StudioServices(engine::World& world, const nlohmann::json& ads, bool waitForAdEvents,
                               const HttpDecorator& decorate)
    : world_(world) {
    // A mistyped address would only show later as failed fetches; refuse it before anything starts.
    if (world.settings().has(kStudioBaseUrlKey)) {
        const std::string problem = promo::studioAddressProblem(world.settings().getString(kStudioBaseUrlKey));
        if (!problem.empty()) engine::Settings::refuse(kStudioBaseUrlKey, problem);
    }
    http_ = std::make_unique<backends::LazyHttpClient>(backends::CurlHttpClient::fromSettings(world.settings()));
    if (decorate) decorated_ = decorate(*http_);
    served_ = decorated_ ? decorated_.get() : http_.get();
    engine::World* w = &world;
    ads_ = std::make_unique<ads_sim::SimAdNetwork>(
        ads_sim::SimConfig::fromJson(ads.is_object() ? ads : nlohmann::json::object()),
        // An ad plays in real time: the game clock stands still while one covers the game.
        [w] { return w->time().unscaledTime; },
        [w](const std::string& what, const nlohmann::json& fields) {
            w->trace().emit("ads", ads_sim::traceFields(what, fields));
        });
    world.provide<engine::HttpClient>(served_);
    world.provide<adsdk::MobileAds>(ads_.get());
    // A throwing ad event handler is logged like any other failure of game code.
    ads_->mainThreadDispatcher().setFailureHandler(
        [w](const std::string& error) { w->logFailure("ad event handler", error); });
    system_ = world.addSystem(
        engine::FramePhase::Input,
        [this, waitForAdEvents] {
            // A decorating client owns when replies reach the game (the game clock of sim and
            // shot); waiting here too would only wait twice, and its give-up line would follow
            // the wall clock.
            if (waitForAdEvents && !decorated_) waitForReplies();
            served_->poll();
            ads_->poll();
            if (waitForAdEvents) ads_->waitUntilIdle();
            ads_->mainThreadDispatcher().drain();
        },
        "studio services");
}

void StudioServices::waitForReplies() {
    // A headless frame takes far less real time than its step, so without this a reply would
    // land after a number of frames that depends on the machine. Waiting makes each request end
    // in the frame after it was sent. A server that does not answer in time stops the waiting
    // until every request then running has ended, so a hung host slows the run only once.
    if (http_->pendingCount() == 0) {
        stalled_ = false;
        return;
    }
    if (stalled_) return;
    const auto deadline = std::chrono::steady_clock::now() + kReplyWait;
    while (http_->pendingCount() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            stalled_ = true;
            world_.log().error("studio services: a request has had no reply for " +
                               std::to_string(kReplyWait.count()) + " ms; frames go on without waiting for it");
            return;
        }
        http_->waitForActivity(std::chrono::milliseconds(10));
        http_->poll();
    }
}

StudioServices::~StudioServices() {
    world_.removeSystem(system_);
    world_.provide<engine::HttpClient>(nullptr);
    world_.provide<adsdk::MobileAds>(nullptr);
}

namespace {
std::string withoutTrailingSlashes(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}
}  // namespace

std::string studioBaseUrl(const std::string& serverAddress) {
    if (const std::string problem = promo::studioAddressProblem(serverAddress); !problem.empty()) {
        throw engine::SettingsError(problem);
    }
    return withoutTrailingSlashes(serverAddress) + "/orbel/mobile/";
}

std::string studioImageBaseUrl(const std::string& serverAddress) {
    return withoutTrailingSlashes(serverAddress) + "/mobilegames/datagames/imgads/";
}

void setStudioServer(engine::Settings& settings, const std::string& serverAddress) {
    settings.set(kStudioBaseUrlKey, studioBaseUrl(serverAddress));
    settings.set(kStudioImageBaseUrlKey, studioImageBaseUrl(serverAddress));
}

void applyScenarioSettings(engine::Settings& settings, const engine::Scenario& scenario,
                           const std::string& studioOverride) {
    const std::string& studio = studioOverride.empty() ? scenario.studio : studioOverride;
    if (!studio.empty()) setStudioServer(settings, studio);
    if (!scenario.language.empty()) settings.set(engine::Localization::kLanguageSetting.key, scenario.language);
    if (scenario.menuAd) {
        settings.set(ImageLoader::kMenuAdValueSetting.key, scenario.menuAd->value);
        settings.set(ImageLoader::kMenuAdImageUrlSetting.key, scenario.menuAd->image);
    }
}

}  // namespace app
