// Scenarios: a JSON file that drives a headless run (seed, step, stored values before start,
// timed taps, drags, focus and pause changes, the studio server, the ad network's behaviour and
// a menu ad to ask for).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_api/input.h"
#include "platform/prefs.h"
#include "platform/screen.h"

namespace engine {

/// Thrown for a scenario that cannot be used; the message reads "scenario: <field>: <problem>",
/// or names the file that cannot be read or is not JSON.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Scenario {
    struct Tap {
        double at = 0;
        std::string button;          ///< a named button, or empty for a screen position
        std::optional<Vec2> screen;  ///< a tap at a screen position
    };
    struct Drag {
        double at = 0;
        double duration = 0;
        float dx = 0;  ///< horizontal motion in pixels over the whole drag
        /// Where the pointer goes down (screen pixels); the pointer then moves with the drag.
        /// Without it the pointer position is left as it is (motion only).
        std::optional<Vec2> from;
    };
    struct Change {
        double at = 0;
        bool on = false;
    };
    /// A menu ad asked for when the game starts.
    struct MenuAd {
        std::string value = "1";  ///< the request's value: "1" wants a menu ad
        std::string image;  ///< the picture's address
    };
    /// The device turned to `orientation` at `at`.
    struct Turn {
        double at = 0;
        ScreenOrientation orientation = ScreenOrientation::Portrait;
    };

    std::optional<std::uint64_t> seed;
    std::optional<double> dt;
    nlohmann::json prefs = nlohmann::json::object();  ///< key -> int, float or string
    std::vector<Tap> taps;
    std::vector<Drag> drags;
    std::vector<Change> focus;  ///< on = focused
    std::vector<Change> pause;  ///< on = paused
    std::vector<double> back;   ///< times of the platform's back action
    /// How the device is held: turns in time order (a plain name in the file is a turn at 0).
    /// Applied by whoever owns the run's Screen (see applyTurns).
    std::vector<Turn> orientation;
    std::string studio;         ///< studio server address, empty for the configured one
    std::string language;       ///< language code to play in ("es"), empty for the configured one
    nlohmann::json ads = nlohmann::json::object();        ///< the simulated ad network's behaviour
    nlohmann::json autopilot = nlohmann::json::object();  ///< the autopilot's instructions
    std::optional<MenuAd> menuAd;                         ///< a menu ad to ask for at start

    /// Parses a scenario; throws ScenarioError "<where>: <field>: <problem>" for a bad field.
    static Scenario fromJson(const nlohmann::json& j, const std::string& where = "scenario");
    /// Reads and parses a scenario file.
    static Scenario fromFile(const std::string& path);
    /// Writes the stored values of the scenario into a store (before the game starts).
    void applyPrefs(Prefs& prefs) const;
    /// Turns `screen` as the scenario's `orientation` says for game time `now`: the last turn
    /// due by then wins. `next` keeps the caller's place (start at 0); returns whether it turned.
    bool applyTurns(Screen& screen, double now, std::size_t& next) const;
};

/// Plays a scenario's taps, drags and focus and pause changes on the player's clock (the unscaled
/// clock: the game clock until something holds the game still, real time then).
class ScriptedInput final : public InputSource {
public:
    explicit ScriptedInput(Scenario scenario) : s_(std::move(scenario)) {}
    void poll(Input& input, const Time& time) override;

private:
    Scenario s_;
    std::size_t nextTap_ = 0, nextFocus_ = 0, nextPause_ = 0, nextBack_ = 0;
    std::vector<float> dragDone_;  // progress already applied per drag
    // Where a positioned drag's pointer is: not yet down, down, released.
    enum PointerState : char { kPointerUp, kPointerDown, kPointerReleased };
    std::vector<PointerState> pointerState_;
    std::vector<float> pointerBase_;  // a positioned drag's progress in the frame its pointer went down
};

}  // namespace engine
