// A small game around the simulated network for the tests: an injected clock, a recorder that
// keeps every line, and handlers that note the thread they ran on and hand their event to the
// game through the dispatcher, as game code must.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/ads_sim/sim_network.h"

namespace ads_sim_test {

using ads_sim::Format;
using ads_sim::PlayerAction;
using ads_sim::SimAdNetwork;
using ads_sim::SimConfig;
using nlohmann::json;

class SimNetworkFixture : public ::testing::Test {
protected:
    void TearDown() override {
        network.reset();
        EXPECT_FALSE(recordedOffMainThread.load()) << "the recorder was called off the main thread";
    }

    void start(SimConfig config = {}) {
        network = std::make_unique<SimAdNetwork>(
            std::move(config), [this] { return now; },
            [this](const std::string& what, const json& fields) {
                if (std::this_thread::get_id() != mainThread) recordedOffMainThread = true;
                json line = fields;
                line["kind"] = what;
                lines.push_back(std::move(line));
            });
        dispatcher = &network->mainThreadDispatcher();
    }

    /// Moves the game clock on, applies what is due and waits until the worker has raised it.
    /// Nothing reaches the game until `drain()`.
    void advance(double seconds) {
        now += seconds;
        network->poll();
        network->waitUntilIdle();
    }

    /// The game's frame-loop step for ads: run what the handlers handed over.
    std::size_t drain() { return dispatcher->drain(); }

    /// A handler for an SDK event: notes the raising thread, then hands `name` to the game.
    std::function<void()> handOver(std::string name) {
        return [this, name] {
            noteRaisingThread();
            dispatcher->post([this, name] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                delivered.push_back(name);
            });
        };
    }

    /// The same for an event that carries an error: hands over "name:code".
    std::function<void(const adsdk::AdError&)> handOverError(std::string name) {
        return [this, name](const adsdk::AdError& error) {
            noteRaisingThread();
            const std::string text = name + ":" + std::to_string(error.code);
            dispatcher->post([this, text] { delivered.push_back(text); });
        };
    }

    /// The same for a reward: hands over "reward:amount".
    std::function<void(const adsdk::AdReward&)> handOverReward(std::string name = "reward") {
        return [this, name](const adsdk::AdReward& reward) {
            noteRaisingThread();
            const std::string text = name + ":" + std::to_string(static_cast<int>(reward.amount));
            dispatcher->post([this, text] { delivered.push_back(text); });
        };
    }

    adsdk::InterstitialEvents interstitialEvents() {
        return {handOver("loaded"), handOverError("failedToLoad"), handOver("opening"), handOver("closed"),
                handOverError("failedToShow")};
    }
    adsdk::RewardedEvents rewardedEvents() {
        return {handOver("loaded"),  handOverError("failedToLoad"),
                handOver("opening"), handOverError("failedToShow"),
                handOver("closed"),  handOverReward()};
    }
    adsdk::FullScreenContentEvents fullScreenEvents() {
        return {handOver("presented"), handOverError("failedToPresent"), handOver("impression"), handOver("dismissed")};
    }
    adsdk::BannerEvents bannerEvents() {
        return {handOver("loaded"), handOverError("failedToLoad"), handOver("opening"), handOver("closed")};
    }

    /// Names of the recorded event lines, in order.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const json& line : lines) {
            if (line.contains("event")) names.push_back(line["event"].get<std::string>());
        }
        return names;
    }

    /// Moves every handed-over event out, leaving the list empty.
    std::vector<std::string> takeDelivered() { return std::exchange(delivered, {}); }

    /// True when every handler so far ran off the main thread.
    bool allRaisedOffMainThread() {
        std::lock_guard lock(threadsMutex);
        for (auto id : raisingThreads) {
            if (id == mainThread) return false;
        }
        return !raisingThreads.empty();
    }

    void noteRaisingThread() {
        std::lock_guard lock(threadsMutex);
        raisingThreads.push_back(std::this_thread::get_id());
    }

    const std::thread::id mainThread = std::this_thread::get_id();
    double now = 0.0;
    std::vector<json> lines;
    std::vector<std::string> delivered;
    std::atomic<bool> recordedOffMainThread{false};
    std::mutex threadsMutex;
    std::vector<std::thread::id> raisingThreads;
    std::unique_ptr<SimAdNetwork> network;              // destroyed first, before what its handlers use
    adsdk::MainThreadDispatcher* dispatcher = nullptr;  // the network's; set once by start()
};

}  // namespace ads_sim_test
