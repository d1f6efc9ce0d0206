// The autopilot's player: which screen is up, when to tap, and how far to drag so that the
// character sits in the planned lane when each row arrives.
#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/autopilot_track.h"
#include "ads/orbelbridge.h"
#include "content/level_layout.h"
#include "content/promo_names.h"
#include "game/game_rules.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "game/playercontroller.h"
#include "engine_api/object.h"
#include "platform/screen.h"
#include "engine_api/ui_graphics.h"
#include "shell/shell_rules.h"
#include "shell/uimanager.h"

namespace app {

namespace {

// PlayerController turns one unit of the "Mouse X" axis into this sideways step.
constexpr float kAxisToStep = game::kSteerFactor * game::kDegreesToRadians;
// A row is behind the character once its items are further back than the trigger radii reach.
constexpr float kPassedMargin = 0.6f;

bool isUp(const engine::Ref<engine::Object>& o) { return o && o->activeInHierarchy(); }

bool startPanelUp() {
    UIMANAGER* ui = UIMANAGER::inst.get();
    return ui && isUp(ui->startpanel);
}

}  // namespace

Autopilot::Autopilot(engine::World& world, AutopilotOptions options, std::unique_ptr<engine::InputSource> inner)
    : world_(world), options_(std::move(options)), inner_(std::move(inner)) {}

void Autopilot::poll(engine::Input& input, const engine::Time& time) {
    if (inner_) inner_->poll(input, time);
    closeBigPicture(input, time.time);
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    if (gm != game_.get()) {
        game_ = gm;
        if (gm) beginLevel();
    }
    if (!gm) {
        if (holding_) input.setHeld(false);
        holding_ = false;
        return;
    }
    // The route is planned while the start panel is up (every placement has been made by then),
    // so that the run's frames only follow it.
    if (!planned_ && (gm->GAMERUNNING || startPanelUp())) {
        planLevel();
        planned_ = true;
    }
    answerScreens(input, time.time);
    if (gm->GAMERUNNING && stage_ == Stage::Waiting) stage_ = Stage::Running;
    if (gm->GAMERUNNING && stage_ == Stage::Running) {
        steer(input);
    } else {
        if (stage_ == Stage::Running) stage_ = Stage::Finished;
        if (holding_) input.setHeld(false);
        holding_ = false;
    }
}

void Autopilot::beginLevel() {
    stage_ = Stage::Waiting;
    current_ = {};
    current_.level = world_.prefs().getInt(shell::kLevelKey, 0);
    if (Mainmanager* mm = Mainmanager::inst.get()) current_.required = mm->weightrequired;
    sfBefore_ = world_.prefs().getInt(game::kSpecialFoodStepsKey, 0);
    runner_ = nullptr;
    rows_.clear();
    nextRow_ = 0;
    plan_ = {};
    planFrom_ = 0;
    planned_ = false;
    direction_ = 0;
    lane_ = 1;
    started_ = offerAnswered_ = declinedForNoAd_ = left_ = adWatched_ = false;
    startSeen_ = offerSeen_ = completeSeen_ = failSeen_ = offerTapped_ = -1;
}

void Autopilot::planLevel() {
    rows_ = trackRows(world_);
    for (std::size_t i = 0; i < rows_.size() && i < options_.route.size(); ++i) rows_[i].forced = options_.route[i];
    if (GAMEMANAGER* gm = game_.get()) replan(0, gm->TOTALWEIGHT);
}

void Autopilot::replan(std::size_t from, float weight) {
    const std::vector<RouteRow> ahead(rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.end());
    const float target = options_.targetWeight(current_.level, current_.required);
    plan_ = options_.heaviest() ? heaviestRoute(ahead, lane_) : planRoute(ahead, weight, target, lane_);
    planFrom_ = from;
}

void Autopilot::steer(engine::Input& input) {
    GAMEMANAGER* gm = game_.get();
    if (!runner_) runner_ = world_.findObjectOfType<PlayerController>();
    PlayerController* runner = runner_.get();
    if (!gm || !runner) return;
    const float z = runner->object().position().z;
    const std::size_t before = nextRow_;
    while (nextRow_ < rows_.size() && rows_[nextRow_].z < z - kPassedMargin) ++nextRow_;
    // Once a row is behind, its item has changed the weight and no item of the next row can be
    // touched yet: if the weight is not what the plan expected there, plan the rest again.
    if (nextRow_ != before && nextRow_ > planFrom_) {
        const std::size_t passed = nextRow_ - 1 - planFrom_;
        if (passed < plan_.weights.size() && std::fabs(plan_.weights[passed] - gm->TOTALWEIGHT) > 0.05f)
            replan(nextRow_, gm->TOTALWEIGHT);
    }
    const std::size_t step = nextRow_ - planFrom_;
    const int lane = step < plan_.lanes.size() ? plan_.lanes[step] : 1;
    const float wanted = content::kLaneX[static_cast<std::size_t>(lane)];
    const float sensitivity = input.sensitivity();
    if (!holding_) {
        const engine::Screen& screen = engine::Screen::of(world_);
        // Low in the middle of the screen, where no UI element takes the press.
        input.setPointerPosition({screen.width() * 0.5f, screen.height() * 0.7f});
    }
    input.setHeld(true);
    holding_ = true;
    if (std::fabs(wanted - direction_) > 1e-4f && sensitivity > 0) {
        const float pixels = (wanted - direction_) / (sensitivity * kAxisToStep);
        input.addMotionX(pixels);
        direction_ = std::clamp(direction_ + pixels * sensitivity * kAxisToStep, -game::kSteerLimit, game::kSteerLimit);
    }
    lane_ = lane;
}

void Autopilot::answerScreens(engine::Input& input, double now) {
    UIMANAGER* ui = UIMANAGER::inst.get();
    GAMEMANAGER* gm = game_.get();
    if (!ui || !gm || left_) return;
    // A full-screen ad covers the game: nothing can be tapped, and the wait for a reward counts
    // from when it has gone.
    if (fullScreenAd_ && fullScreenAd_()) {
        startSeen_ = offerSeen_ = completeSeen_ = failSeen_ = -1;
        if (offerAnswered_) offerTapped_ = now;
        // An ad over the accepted offer is the rewarded one (the interstitial comes with the
        // level-complete screen, after the offer has gone).
        adWatched_ = adWatched_ || (offerAnswered_ && options_.acceptOffer && isUp(ui->spclitem));
        return;
    }
    auto due = [&](double& seen, bool up) {
        if (!up) {
            seen = -1;
            return false;
        }
        if (seen < 0) seen = now;
        return now - seen >= options_.reaction;
    };

    if (!started_ && due(startSeen_, isUp(ui->startpanel))) {
        input.tapButton("starttoplay");
        started_ = true;
    }

    const bool offerUp = isUp(ui->spclitem);
    if (!offerAnswered_ && due(offerSeen_, offerUp)) {
        input.tapButton(options_.acceptOffer ? "breakit" : "nothanks");
        offerAnswered_ = true;
        offerTapped_ = now;
    } else if (offerAnswered_ && options_.acceptOffer && offerUp && !declinedForNoAd_ &&
               now - offerTapped_ >= options_.offerPatience &&
               world_.prefs().getInt(game::kSpecialFoodStepsKey, 0) == sfBefore_) {
        // No reward came (no ad, or it was closed early). Once a reward has opened the glass, the
        // panel stays up until the glass has finished and must not be answered a second time.
        world_.log().info("autopilot: no rewarded ad came; declining the offer");
        input.tapButton("nothanks");
        declinedForNoAd_ = true;
    }

    if (due(completeSeen_, isUp(ui->levelcomplete))) {
        const int sfAfter = world_.prefs().getInt(game::kSpecialFoodStepsKey, 0);
        const OfferAnswer offer{offerAnswered_, options_.acceptOffer, adWatched_};
        const std::string step = specialFoodStep(sfBefore_, sfAfter, offer);
        current_.reading = gm->TOTALWEIGHT + game::kScaleOffset;
        finishLevel(ui->cheers ? ui->cheers->text() : "", step);
        input.tapButton("NEXT");
    } else if (due(failSeen_, isUp(ui->levelfail))) {
        current_.reading = gm->TOTALWEIGHT + game::kScaleOffset;
        finishLevel("BURST", "none");
        input.tapButton("retry");
    }
}

void Autopilot::closeBigPicture(engine::Input& input, double now) {
    if (!OrbelBridge::IsBigAdVisible()) {
        bigPictureSeen_ = -1;
        return;
    }
    if (bigPictureSeen_ < 0) bigPictureSeen_ = now;
    if (now - bigPictureSeen_ >= options_.reaction) {
        input.tapButton(content::promo_names::kCloseBigAd);
        bigPictureSeen_ = -1;
    }
}

void Autopilot::finishLevel(const std::string& verdict, const std::string& specialFood) {
    current_.verdict = verdict;
    current_.specialFood = specialFood;
    left_ = true;
    reports_.push_back(current_);
    ++levelsDone_;
    world_.trace().emit("level", {{"level", current_.level},
                                  {"required", current_.required},
                                  {"reading", current_.burst() ? nlohmann::json() : nlohmann::json(current_.reading)},
                                  {"verdict", current_.verdict},
                                  {"specialFood", current_.specialFood}});
    if (onLevel_) onLevel_(current_);
}

}  // namespace app
