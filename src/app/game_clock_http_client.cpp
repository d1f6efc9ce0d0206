// GameClockHttpClient: real requests, outcomes held back (or waited for) until their moment on
// the game clock.
#include "app/game_clock_http_client.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include "backends/net/lazy_http_client.h"
#include "engine_api/world.h"

namespace app {

namespace {

constexpr const char* kLatencyKey = "sim.httpLatency";
constexpr double kMaxLatency = 60;
// Game seconds are sums of fixed steps: a reply due at 0.1 s is due at the frame whose clock
// reads 0.09999999 as well.
constexpr double kClockSlack = 1e-9;

}  // namespace

nlohmann::json GameClockHttpClient::defaultSettings() { return {{kLatencyKey, 0.1}}; }

double GameClockHttpClient::latencyFrom(const engine::Settings& settings) {
    const double latency = settings.getDouble(kLatencyKey);
    if (!(latency >= 0 && latency <= kMaxLatency))
        throw engine::SettingsError(std::string(kLatencyKey) + " must be a number of seconds from 0 to 60");
    return latency;
}

GameClockHttpClient::GameClockHttpClient(engine::HttpClient& real, Clock clock, double latency, Wait wait)
    : real_(real), clock_(std::move(clock)), latency_(latency), wait_(std::move(wait)) {
    if (!wait_) wait_ = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
}

GameClockHttpClient::~GameClockHttpClient() {
    for (Pending& p : pending_) p.shown->fail("the HTTP client was shut down");
}

engine::HttpRequest GameClockHttpClient::postForm(std::string url, std::vector<engine::FormField> form,
                                              engine::HttpRequestLimits limits) {
    return track(real_.postForm(std::move(url), std::move(form), limits));
}

engine::HttpRequest GameClockHttpClient::get(std::string url, engine::HttpRequestLimits limits) {
    return track(real_.get(std::move(url), limits));
}

engine::HttpRequest GameClockHttpClient::track(engine::HttpRequest real) {
    auto shown = std::make_shared<engine::HttpTransfer>(real.method(), real.url());
    pending_.push_back({std::move(real), shown, clock_() + latency_});
    return engine::HttpRequest(shown);
}

void GameClockHttpClient::poll() {
    real_.poll();
    const double now = clock_();
    while (!pending_.empty() && pending_.front().due <= now + kClockSlack) {
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        waitFor(p.real);
        // A failure without a body is a transport failure; an error status keeps its body.
        if (!p.real.succeeded() && p.real.text().empty())
            p.shown->fail(p.real.error(), p.real.status());
        else {
            p.shown->setEtag(p.real.etag());
            p.shown->finish(p.real.status(), p.real.text(), p.real.error());
        }
    }
}

void GameClockHttpClient::waitFor(const engine::HttpRequest& real) {
    // A handle the real client never made (it always makes one) would never finish.
    if (!real.isValid()) return;
    while (!real.isDone()) {
        wait_();
        real_.poll();
    }
}

HttpDecorator onGameClock(engine::World& world) {
    const double latency = GameClockHttpClient::latencyFrom(world.settings());
    return [&world, latency](backends::LazyHttpClient& real) {
        return std::make_unique<GameClockHttpClient>(
            real, [&world] { return world.time().unscaledTime; }, latency,
            [&real] { real.waitForActivity(std::chrono::milliseconds(10)); });
    };
}

}  // namespace app
