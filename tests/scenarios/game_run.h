// A headless run of the real game for scenario tests: the test world over the game's world, the
// loader and game scenes, the autopilot at the controls, taps the test adds, and the trace kept
// in memory to ask when things happened.
#pragma once

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/app_settings.h"
#include "app/autopilot.h"
#include "app/game_world.h"
#include "app/studio_services.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "engine_api/engine.h"
#include "engine_api/scenario.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_system.h"
#include "shell/uimanager.h"
#include "test_world.h"

namespace scenario {

using nlohmann::json;

using testworld::kStep;
/// "Within one frame": a frame, plus the trace clock's rounding.
constexpr double kFrame = kStep + 1e-3;

/// Taps the test asks for, played at the next frame.
class TestTaps final : public engine::InputSource {
public:
    void poll(engine::Input& input, const engine::Time&) override {
        for (auto& p : screen_) input.tapScreen(p);
        for (auto& b : named_) input.tapButton(b);
        if (back_) input.pressBack();
        screen_.clear();
        named_.clear();
        back_ = false;
    }
    std::vector<engine::Vec2> screen_;
    std::vector<std::string> named_;
    bool back_ = false;
};

/// What a run starts from: stored values, the autopilot's instructions, the seed.
struct RunOptions {
    json prefs = json::object();
    json autopilot = json::object();
    std::uint64_t seed = 1;
    /// The application's own start (splash, studio layer, ad network with `ads`) instead of the
    /// loader and game scenes alone.
    bool application = false;
    json ads = json::object();
};

class GameRun {
public:
    using Options = RunOptions;

    GameRun() : GameRun(RunOptions{}) {}
    explicit GameRun(const RunOptions& o)
        : game_(testworld::Setup{
              .options = {.seed = o.seed}, .settings = app::loadSettings(std::nullopt, ""), .prefs = makePrefs(o.prefs)}) {
        auto taps = std::make_unique<TestTaps>();
        taps_ = taps.get();
        auto pilot =
            std::make_unique<app::Autopilot>(world(), app::AutopilotOptions::fromJson(o.autopilot), std::move(taps));
        pilot_ = pilot.get();
        world().setInputSource(std::move(pilot));
        if (o.application) {
            game_.owner().enableStudio(o.ads, true);
            game_.owner().startApplication();
        } else {
            game_.owner().startGame();
        }
    }

    engine::World& world() { return *game_; }
    /// The studio layer of an application run (its simulated ad network among it).
    app::StudioServices& studio() { return *game_.owner().studio(); }
    app::Autopilot& pilot() { return *pilot_; }
    double now() { return world().time().time; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world().step(kStep);
    }
    /// Steps until `done` reads true or `seconds` more of game time have passed; returns `done()`.
    bool runUntil(const std::function<bool()>& done, double seconds = 60) {
        const double end = now() + seconds;
        while (!done() && now() < end) step();
        return done();
    }
    void runFor(double seconds) {
        const double end = now() + seconds - kStep / 2;
        while (now() < end) step();
    }
    /// Plays until the autopilot has finished `levels` levels in all.
    bool playLevels(int levels) {
        return runUntil([&] { return pilot().levelsDone() >= levels; }, 90.0 * levels);
    }
    /// A screen tap at the centre of a UI object, at the next frame.
    void tapOn(const engine::Object& o) {
        const engine::Vec2 screen = world().service<engine::ui::UiSystem>()->screenSize();
        taps_->screen_.push_back(engine::ui::screenRect(o, screen).center());
    }
    void tapButton(std::string name) { taps_->named_.push_back(std::move(name)); }
    /// The platform's back action (Escape in the window), at the next frame.
    void pressBack() { taps_->back_ = true; }

    /// Trace lines of kind `ev` whose fields include every field of `match`, from time `after` on.
    std::vector<json> lines(const std::string& ev, const json& match = json::object(), double after = -1) {
        std::vector<json> out;
        for (const json& l : world().trace().lines()) {
            if (l["ev"] != ev || l["t"].get<double>() < after - 1e-9) continue;
            bool ok = true;
            for (const auto& [k, v] : match.items()) ok = ok && l.contains(k) && l[k] == v;
            if (ok) out.push_back(l);
        }
        return out;
    }
    /// When the first such line was written, if it was.
    std::optional<double> firstAt(const std::string& ev, const json& match = json::object(), double after = -1) {
        auto l = lines(ev, match, after);
        if (l.empty()) return std::nullopt;
        return l.front()["t"].get<double>();
    }
    std::optional<double> shownAt(const std::string& obj, bool on = true, double after = -1) {
        return firstAt("active", {{"obj", obj}, {"on", on}}, after);
    }

    static bool running() { return GAMEMANAGER::inst && GAMEMANAGER::inst->GAMERUNNING; }
    static bool up(const engine::Ref<engine::Object>& o) { return o && o->activeInHierarchy(); }
    /// True while the scene's UIMANAGER has that screen up (false before the game scene exists).
    static bool screen(engine::Ref<engine::Object> UIMANAGER::*field) {
        UIMANAGER* ui = UIMANAGER::inst.get();
        return ui && up(ui->*field);
    }

private:
    static std::unique_ptr<engine::Prefs> makePrefs(const json& values) {
        auto prefs = std::make_unique<engine::MemoryPrefs>();
        engine::Scenario s;
        s.prefs = values;
        s.applyPrefs(*prefs);
        return prefs;
    }

    testworld::TestGame game_;
    TestTaps* taps_ = nullptr;
    app::Autopilot* pilot_ = nullptr;
};

/// Expects `actual` within one frame of `expected`.
inline void expectWithinFrame(std::optional<double> actual, double expected, const std::string& what) {
    ASSERT_TRUE(actual.has_value()) << what << " never happened";
    EXPECT_NEAR(*actual, expected, kFrame) << what;
}

}  // namespace scenario
