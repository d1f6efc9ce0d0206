// The autopilot: a scripted input source that plays the game by itself. It taps the start
// panel, steers through the food that brings the weight to the level's goal (or, when told, off
// it), answers the offer panel, taps NEXT (or retry after a burst), and reports every level.
// It reads the game through the components' class-wide instance fields; it is not game code.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot_options.h"
#include "app/autopilot_report.h"
#include "app/autopilot_route.h"
#include "engine_api/input.h"
#include "engine_api/ref.h"
#include "engine_api/world.h"

class GAMEMANAGER;
class PlayerController;

namespace app {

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
    void planLevel();
    void replan(std::size_t from, float weight);
    void answerScreens(engine::Input& input, double now);
    /// Closes the studio's big picture `reaction` seconds after it came up (the splash waits
    /// for as long as it stays).
    void closeBigPicture(engine::Input& input, double now);
    void finishLevel(const std::string& verdict, const std::string& specialFood);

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
    double bigPictureSeen_ = -1;
    int levelsDone_ = 0;
    std::vector<LevelReport> reports_;
};

}  // namespace app
