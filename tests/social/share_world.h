// A headless world for the share rewards: the game's world (saved game data, the trace share
// sheet and URL opener), a kept studio object with OrbelShare and the promotion canvas for the
// toasts, and focus changes the test hands to chosen frames.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_settings.h"
#include "app/game_world.h"
#include "content/promo_screens.h"
#include "engine/memory_prefs.h"
#include "engine_api/engine.h"
#include "engine_api/localization.h"
#include "engine_api/scenario.h"
#include "social/orbelshare.h"
#include "test_world.h"

namespace sharetest {

using nlohmann::json;

/// Focus changes and named taps for coming frames: each frame takes the next entry; changes
/// within one entry arrive in the same frame (the input keeps the last).
class FocusInput final : public engine::InputSource {
public:
    void poll(engine::Input& input, const engine::Time&) override {
        if (!focus.empty()) {
            for (bool f : focus.front()) input.setFocusChange(f);
            focus.pop_front();
        }
        for (auto& t : taps) input.tapButton(t);
        taps.clear();
    }
    std::deque<std::vector<bool>> focus;
    std::vector<std::string> taps;
};

class ShareWorld : public ::testing::Test {
protected:
    /// A clock step that keeps every frame time exact, so absences of exactly 3 s are exact.
    static constexpr double kDt = 0.25;

    void open(const json& prefs = json::object(), const json& settings = json::object()) {
        engine::Settings s = app::loadSettings(std::nullopt, "");
        s.overlay(settings, "test");
        auto store = std::make_unique<engine::MemoryPrefs>();
        engine::Scenario preset;
        preset.prefs = prefs;
        preset.applyPrefs(*store);
        game.open({.settings = std::move(s), .prefs = std::move(store)});
        auto in = std::make_unique<FocusInput>();
        input = in.get();
        world().setInputSource(std::move(in));
    }
    /// The studio object as the splash makes it: OrbelShare and the promotion canvas, kept.
    void buildStudio() {
        engine::Object& studio = world().createObject("Studio");
        world().dontDestroyOnLoad(studio);
        studio.addComponent<OrbelShare>();
        content::buildPromotionCanvas(world());
    }

    engine::World& world() { return *game; }
    double now() { return world().time().time; }
    void step() { world().step(kDt); }
    /// Runs frames until the clock reads `t` (the next frame would pass it).
    void runTo(double t) {
        while (now() + kDt <= t + 1e-9) step();
    }
    /// The player leaves: focus lost in the next frame.
    void leave() {
        input->focus.push_back({false});
        step();
    }
    /// The player comes back: the focus is gained in the frame whose clock reads `t`.
    void returnAt(double t) {
        runTo(t - kDt);
        input->focus.push_back({true});
        step();
    }

    int coins() { return world().service<engine::Localization>()->savedGameData().balance("coins"); }
    std::vector<json> lines(const std::string& ev) { return world().trace().linesOf(ev); }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (const json& l : lines("toast")) out.push_back(l["text"]);
        return out;
    }

    testworld::TestGame game;
    FocusInput* input = nullptr;
};

}  // namespace sharetest
