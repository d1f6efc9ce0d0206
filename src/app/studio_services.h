// The studio's services for a world: the HTTP client over libcurl (loaded with the first request)
// and the ad network, both polled once per frame in the input phase. The same for headless and
// windowed runs.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/http_decorator.h"
#include "platform/http.h"
#include "engine_api/scenario.h"
#include "engine_api/world.h"
#include "promo/orbelinhouseads.h"
#include "promo/orbelsettings.h"

namespace backends {
class LazyHttpClient;
}
namespace ads_sim {
class SimAdNetwork;
}

namespace app {

/// Owns the HTTP client and the simulated ad network of one world. Make it before the world's
/// first scene and destroy it after the world's objects are gone (ad objects and requests hold
/// on to these services).
class StudioServices {
public:
    /// `ads` is the ad network's behaviour (a scenario's "ads" object; empty for the defaults).
    /// `waitForAdEvents` makes every frame wait until the network's raised events are queued and,
    /// without a decorator, the HTTP requests have their replies (up to kReplyWait), so that a
    /// world stepped faster than real time (a test's) sees each reply in the frame after its
    /// request. `decorate`, when given, makes the client the world uses over the real one, and
    /// that client decides when replies are handed over (sim and shot: onGameClock).
    /// Throws std::invalid_argument for bad ad behaviour and engine::SettingsError when the
    /// setting "studio.baseUrl" is not a usable studio address.
    StudioServices(engine::World& world, const nlohmann::json& ads, bool waitForAdEvents,
                   const HttpDecorator& decorate = {});
    ~StudioServices();
    StudioServices(const StudioServices&) = delete;
    StudioServices& operator=(const StudioServices&) = delete;

    ads_sim::SimAdNetwork& ads() { return *ads_; }

    /// How long a headless frame waits for the replies of running requests: long enough for a
    /// loopback server on a small, busy machine under the sanitizers, so that only a host that
    /// does not answer at all ends the waiting.
    static constexpr std::chrono::milliseconds kReplyWait{10000};

private:
    void waitForReplies();

    engine::World& world_;
    bool stalled_ = false;
    std::unique_ptr<backends::LazyHttpClient> http_;
    std::unique_ptr<engine::HttpClient> decorated_;  // declared after http_: it goes first
    engine::HttpClient* served_ = nullptr;           // the client the world is given
    std::unique_ptr<ads_sim::SimAdNetwork> ads_;
    int system_ = 0;
};

/// The studio server's base address for the settings key "studio.baseUrl", from the address a
/// person gives (`--studio http://127.0.0.1:PORT`). Throws engine::SettingsError, saying what is
/// wrong, for an address that is not an http or https URL with a host and without a query or
/// fragment.
std::string studioBaseUrl(const std::string& serverAddress);
/// The image host's base address for "studio.imageBaseUrl" on the same server.
std::string studioImageBaseUrl(const std::string& serverAddress);
/// The settings keys of the studio's settings endpoint and of its image host, as the components
/// that read them name them.
inline constexpr const char* kStudioBaseUrlKey = OrbelSettings::kBaseUrlSetting.key;
inline constexpr const char* kStudioImageBaseUrlKey = OrbelInHouseAds::kImageBaseUrlSetting.key;
/// Points the settings at the studio server a person gives: both kStudioBaseUrlKey and
/// kStudioImageBaseUrlKey.
void setStudioServer(engine::Settings& settings, const std::string& serverAddress);
/// The settings a scenario stands for, over `settings`: its studio server (`studioOverride`,
/// from the command line, when not empty), its language and its menu ad. `sim` and `shot` both
/// start from here, so a scenario means the same run in each.
void applyScenarioSettings(engine::Settings& settings, const engine::Scenario& scenario,
                           const std::string& studioOverride = "");

}  // namespace app
