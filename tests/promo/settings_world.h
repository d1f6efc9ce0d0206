// A headless world for OrbelSettings tests: an HTTP client polled in the input phase, a listener
// that records every announcement, and a scene that holds one configured OrbelSettings.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_api/world.h"
#include "promo/orbelsettings.h"
#include "test_world.h"

namespace testsupport {

/// What a test runs OrbelSettings in. `Client` is the HTTP client type (real or scripted).
template <class Client>
class SettingsWorld {
public:
    explicit SettingsWorld(Client& http) : http_(http) {
        world.template provide<engine::HttpClient>(&http_);
        world.addSystem(engine::FramePhase::Input, [this] { http_.poll(); });
        listener_ = OrbelSettings::GameSettingsFetchNotifies.join([this](const std::string& msg) {
            heard.push_back(msg);
            recordWhenHeard.push_back(OrbelSettings::basicSettings);
        });
    }
    ~SettingsWorld() { OrbelSettings::GameSettingsFetchNotifies.leave(listener_); }
    SettingsWorld(const SettingsWorld&) = delete;
    SettingsWorld& operator=(const SettingsWorld&) = delete;

    /// Builds a scene holding one OrbelSettings, configured by `configure` before its hooks run,
    /// as scene content would; the component starts (and fetches) in the next frame.
    OrbelSettings& load(std::function<void(OrbelSettings&)> configure) {
        world.registerScene(0, "boot", [this, configure](engine::World& w) {
            auto& settings = w.createObject("OrbelSettings").addComponent<OrbelSettings>();
            configure(settings);
            component_ = &settings;
        });
        world.loadSceneNow(0);
        return *component_;
    }

    /// Steps frames until `count` announcements were heard, within a bounded number of frames.
    bool runUntilHeard(std::size_t count, int frames = 3000) {
        for (int i = 0; i < frames && heard.size() < count; ++i) step();
        return heard.size() >= count;
    }

    /// One frame; waits briefly for network activity first so loopback replies arrive.
    void step() {
        if constexpr (requires { http_.waitForActivity(std::chrono::milliseconds(1)); }) {
            http_.waitForActivity(std::chrono::milliseconds(5));
        }
        world.step(1.0 / 60.0);
    }

    /// The messages of the log lines at `level` ("info" or "error").
    std::vector<std::string> logLines(const std::string& level) {
        std::vector<std::string> lines;
        for (const auto& line : world.trace().linesOf("log"))
            if (line["level"] == level) lines.push_back(line["msg"]);
        return lines;
    }

    testworld::TestWorld test_{testworld::Setup{}};  // class-wide state fresh for each
    engine::World& world = *test_;
    std::vector<std::string> heard;
    std::vector<OrbelBasicGameSettingsData> recordWhenHeard;

private:
    Client& http_;
    engine::Notification::ListenerId listener_ = 0;
    OrbelSettings* component_ = nullptr;
};

}  // namespace testsupport
