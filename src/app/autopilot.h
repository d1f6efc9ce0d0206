// The autopilot: a scripted input source that plays the game by itself. It taps the start
// panel, steers through the food that brings the weight to the level's goal (or, when told, off
// it), answers the offer panel, taps NEXT (or retry after a burst), and reports every level.
// It reads the game through the components' class-wide instance fields; it is not game code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input.h"
#include "platform/ref.h"
#include "platform/world.h"

class GAMEMANAGER;
class PlayerController;

namespace app {

// ---------------------------------------------------------------- route planning

/// One row of food ahead: per lane, the change of weight its item asks for (negative lighter),
/// or nothing for an empty lane.
struct RouteRow {
    float z = 0;
    std::array<std::optional<float>, 3> delta;
    /// A lane the route must take in this row (a scenario's instruction), if any.
    std::optional<int> forced;
};

/// The lanes to take, one per row, and the weight they end at.
struct RoutePlan {
    std::vector<int> lanes;
    /// The weight after each row.
    std::vector<float> weights;
    float finalWeight = 0;
};

/// The weight after an item asking for `delta`: lighter steps below 0 are ignored (the weight
/// stays), heavier steps above 140 burst the body (empty result).
std::optional<float> weightAfter(float weight, float delta);
/// Every weight a run through `rows` can end at from `weight` without bursting.
std::set<float> reachableWeights(const std::vector<RouteRow>& rows, float weight);
/// The lanes that end closest to `target` without bursting, with the fewest lane changes among
/// those; `lane` is where the character is now. Empty lanes when `rows` is empty.
RoutePlan planRoute(const std::vector<RouteRow>& rows, float weight, float target, int lane);
/// The heaviest item of every row (forced lanes kept), staying in `lane` on ties: a route that
/// bursts the body as soon as the food allows. `weights` and `finalWeight` are not worked out.
RoutePlan heaviestRoute(const std::vector<RouteRow>& rows, int lane);

// ---------------------------------------------------------------- the autopilot

/// What a scenario's "autopilot" object may say. Every field is optional.
struct AutopilotOptions {
    /// Where the autopilot steers the weight.
    enum class Aim {
        Goal,   ///< the required weight
        Miss,   ///< at least 80 kg off it (a "MISSED" verdict)
        Burst,  ///< as heavy as the food allows, until the body bursts
    };
    Aim aim = Aim::Goal;
    /// Stored level numbers to miss even when aiming at the goal.
    std::set<int> missLevels;
    /// Aim at the required weight plus this many kilograms (instead of `aim`).
    std::optional<float> offset;
    /// Lanes (0 left, 1 middle, 2 right) to take in the first rows of every level; a null entry
    /// leaves that row to the planner.
    std::vector<std::optional<int>> route;
    /// Answer to the offer after a missed weigh-in: accept (watch the ad) or decline.
    bool acceptOffer = false;
    /// Seconds the autopilot waits after a screen appears before it taps.
    double reaction = 0.5;
    /// Seconds an accepted offer may stay up (no ad came) before the autopilot declines it.
    double offerPatience = 3.0;

    /// Reads the scenario's object; throws std::runtime_error naming a bad or unknown field.
    static AutopilotOptions fromJson(const nlohmann::json& j);
};

/// What happened in one level, for the sim's line per level.
struct LevelReport {
    int level = 0;        ///< stored "LEVEL" when the level was played
    int required = 0;     ///< required weight in kg
    float reading = 0;    ///< the scale's reading in kg (TOTALWEIGHT + 20); the weight at a burst
    std::string verdict;  ///< the banner's text, or "BURST" when the body burst
    /// The special-food step: "1/3", "2/3", "3/3 unlocked" (with " after the ad" when the rewarded ad
    /// granted it), "declined", "offer accepted, no ad", "offer accepted, no reward" or "none".
    std::string specialFood;
    /// True when the body burst and there was no weigh-in.
    bool burst() const { return verdict == "BURST"; }
    /// The report as one line of text.
    std::string line() const;
};

/// Plays the game headless. Poll order within a frame: the wrapped scenario input first, then
/// the autopilot's own taps and drag.
class Autopilot final : public engine::InputSource {
public:
    /// `inner` (may be null) still plays the scenario's own taps, drags and focus changes.
    Autopilot(engine::World& world, AutopilotOptions options, std::unique_ptr<engine::InputSource> inner = nullptr);

    void poll(engine::Input& input, const engine::Time& time) override;

    /// Called with each level's report once its last screen is answered.
    void onLevel(std::function<void(const LevelReport&)> callback) { onLevel_ = std::move(callback); }
    /// Tells the autopilot when a full-screen ad covers the game (it waits for it to go).
    void setFullScreenAd(std::function<bool()> up) { fullScreenAd_ = std::move(up); }
    /// Levels finished so far (level complete or level fail answered).
    int levelsDone() const { return levelsDone_; }
    /// The reports so far.
    const std::vector<LevelReport>& reports() const { return reports_; }

private:
    enum class Stage { Waiting, Running, Finished };
    void beginLevel();
    void steer(engine::Input& input);
    void collectRows();
    void planLevel();
    void replan(std::size_t from, float weight);
    void answerScreens(engine::Input& input, double now);
    void finishLevel(const std::string& verdict, const std::string& specialFood);
    float target() const;

    engine::World& world_;
    AutopilotOptions options_;
    std::unique_ptr<engine::InputSource> inner_;
    std::function<void(const LevelReport&)> onLevel_;
    std::function<bool()> fullScreenAd_;

    engine::Ref<GAMEMANAGER> game_;  // the level being played
    engine::Ref<PlayerController> runner_;
    Stage stage_ = Stage::Waiting;
    LevelReport current_;
    int sfBefore_ = 0;
    std::vector<RouteRow> rows_;  // rows of the level, by z
    std::size_t nextRow_ = 0;
    RoutePlan plan_;
    std::size_t planFrom_ = 0;  // the row the plan's first lane is for
    bool planned_ = false;
    float direction_ = 0;  // where PlayerController's target sits, as our drag has moved it
    int lane_ = 1;
    bool holding_ = false;
    bool started_ = false, offerAnswered_ = false, declinedForNoAd_ = false, left_ = false;
    bool adWatched_ = false;  // a full-screen ad came up after the offer was accepted
    // When each screen was first seen up (for the reaction time); negative while hidden.
    double startSeen_ = -1, offerSeen_ = -1, completeSeen_ = -1, failSeen_ = -1;
    double offerTapped_ = -1;
    int levelsDone_ = 0;
    std::vector<LevelReport> reports_;
};

}  // namespace app
