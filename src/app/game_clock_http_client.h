// An HTTP client over another that hands each outcome to the game on the game clock, a fixed
// latency after the request, so a headless run sees replies at the same frame every time.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/http_decorator.h"
#include "platform/http.h"
#include "engine_api/settings.h"

namespace engine {
class World;
}

namespace app {

/// Decorates a real client: every request goes out at once, but its outcome reaches the game
/// only at the first poll at which the game clock has moved `latency` seconds past the moment
/// the request was made. If the real reply is not there by then, that poll waits for it (the
/// real client's own time-outs bound the wait). Outcomes that fall due at the same poll are
/// delivered in the order the requests were made. Progress stays 0 until the outcome.
class GameClockHttpClient final : public engine::HttpClient {
public:
    /// The game clock, in seconds.
    using Clock = std::function<double()>;
    /// Blocks for a short while, until the real client may have moved on.
    using Wait = std::function<void()>;

    /// The settings key of the latency in seconds ("sim.httpLatency") with its default.
    static nlohmann::json defaultSettings();
    /// The latency from the settings; throws engine::SettingsError naming the key when it is
    /// not a number from 0 to 60.
    static double latencyFrom(const engine::Settings& settings);

    /// Over `real`, which must outlive this client. `wait` is called between polls of `real`
    /// while a due reply is missing; without one the client sleeps a millisecond.
    GameClockHttpClient(engine::HttpClient& real, Clock clock, double latency, Wait wait = {});
    /// Fails the requests whose outcome has not been handed over yet.
    ~GameClockHttpClient() override;
    GameClockHttpClient(const GameClockHttpClient&) = delete;
    GameClockHttpClient& operator=(const GameClockHttpClient&) = delete;

    engine::HttpRequest postForm(std::string url, std::vector<engine::FormField> form,
                                 engine::HttpRequestLimits limits = {}) override;
    engine::HttpRequest get(std::string url, engine::HttpRequestLimits limits = {}) override;
    /// Polls the real client, then hands over every outcome that is due, waiting for it if needed.
    void poll() override;
    /// The requests whose outcome the game has not been given yet.
    std::size_t pendingCount() const override { return pending_.size(); }

private:
    struct Pending {
        engine::HttpRequest real;
        std::shared_ptr<engine::HttpTransfer> shown;
        double due;
    };
    engine::HttpRequest track(engine::HttpRequest real);
    void waitFor(const engine::HttpRequest& real);

    engine::HttpClient& real_;
    Clock clock_;
    double latency_;
    Wait wait_;
    std::deque<Pending> pending_;  // in request order, so also in order of due time
};

/// What a fixed-step run (sim, shot) puts over the studio's real client: a GameClockHttpClient
/// on `world`'s unscaled clock with the latency of its settings, waiting on `real` for a late
/// reply. Reads the latency at once (throws engine::SettingsError like latencyFrom).
HttpDecorator onGameClock(engine::World& world);

}  // namespace app
