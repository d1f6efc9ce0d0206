// The autopilot's route planner (a search over reachable weights, row by row) and its player:
// which screen is up, when to tap, and how far to drag so that the character sits in the
// planned lane when each row arrives.
#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <utility>

#include "content/level_layout.h"
#include "game/food.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "game/playercontroller.h"
#include "platform/object.h"
#include "platform/screen.h"
#include "platform/ui_graphics.h"
#include "shell/uimanager.h"

namespace app {

namespace {

constexpr float kMaxWeight = 140;
// PlayerController turns the "Mouse X" axis into a sideways step of axis × 3 × π/180.
constexpr float kAxisToStep = 3.0f * 0.017453292f;
constexpr float kSteerLimit = 1.1f;
// A row is behind the character once its items are further back than the trigger radii reach.
constexpr float kPassedMargin = 0.6f;
// Items further out than this are not on the track (the special-food display stands beside it).
constexpr float kTrackHalfWidth = 1.3f;
constexpr float kRowTolerance = 0.5f;
// Weights are compared in tenths of a kilogram.
int key(float w) { return static_cast<int>(std::lround(w * 10)); }
float weightOf(int k) { return static_cast<float>(k) / 10.0f; }

bool isUp(const engine::Ref<engine::Object>& o) { return o && o->activeInHierarchy(); }

bool startPanelUp() {
    UIMANAGER* ui = UIMANAGER::inst.get();
    return ui && isUp(ui->startpanel);
}

}  // namespace

// ---------------------------------------------------------------- route planning

std::optional<float> weightAfter(float weight, float delta) {
    const float next = weight + delta;
    if (delta < 0) return next >= 0 ? next : weight;
    if (next > kMaxWeight) return std::nullopt;
    return next;
}

std::set<float> reachableWeights(const std::vector<RouteRow>& rows, float weight) {
    std::set<int> now{key(weight)};
    for (const RouteRow& row : rows) {
        std::set<int> next;
        for (int k : now)
            for (const auto& d : row.delta) {
                if (!d) {
                    next.insert(k);
                    continue;
                }
                if (auto w = weightAfter(weightOf(k), *d)) next.insert(key(*w));
            }
        now = std::move(next);
    }
    std::set<float> out;
    for (int k : now) out.insert(weightOf(k));
    return out;
}

RoutePlan planRoute(const std::vector<RouteRow>& rows, float weight, float target, int lane) {
    struct Step {
        int changes;
        int prevKey, prevLane;
    };
    // layers[i] maps (weight key, lane) after row i to the cheapest way there.
    std::vector<std::map<std::pair<int, int>, Step>> layers(rows.size());
    std::map<std::pair<int, int>, Step> start{{{key(weight), lane}, {0, 0, 0}}};
    const std::map<std::pair<int, int>, Step>* previous = &start;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const auto& [state, step] : *previous) {
            const auto [k, fromLane] = state;
            for (int l = 0; l < 3; ++l) {
                if (rows[i].forced && *rows[i].forced != l) continue;
                const auto& d = rows[i].delta[static_cast<std::size_t>(l)];
                std::optional<float> w = d ? weightAfter(weightOf(k), *d) : weightOf(k);
                if (!w) continue;
                const int changes = step.changes + (l != fromLane ? 1 : 0);
                auto [it, added] = layers[i].try_emplace({key(*w), l}, Step{changes, k, fromLane});
                if (!added && changes < it->second.changes) it->second = {changes, k, fromLane};
            }
        }
        previous = &layers[i];
    }
    RoutePlan plan;
    plan.finalWeight = weight;
    if (rows.empty()) return plan;
    const auto& last = layers.back();
    if (last.empty()) {  // every way bursts: stay in the lane, a burst is coming anyway
        plan.lanes.assign(rows.size(), lane);
        return plan;
    }
    auto best = last.begin();
    auto cost = [target](const auto& entry) {
        return std::pair{std::abs(entry.first.first - key(target)), entry.second.changes};
    };
    for (auto it = last.begin(); it != last.end(); ++it)
        if (cost(*it) < cost(*best)) best = it;
    plan.finalWeight = weightOf(best->first.first);
    plan.lanes.resize(rows.size());
    plan.weights.resize(rows.size());
    std::pair<int, int> state = best->first;
    for (std::size_t i = rows.size(); i-- > 0;) {
        plan.lanes[i] = state.second;
        plan.weights[i] = weightOf(state.first);
        const Step& s = layers[i].at(state);
        state = {s.prevKey, s.prevLane};
    }
    return plan;
}

RoutePlan heaviestRoute(const std::vector<RouteRow>& rows, int lane) {
    RoutePlan plan;
    for (const RouteRow& row : rows) {
        if (row.forced) {
            lane = *row.forced;
        } else {
            auto gain = [&](int l) { return row.delta[static_cast<std::size_t>(l)].value_or(0.0f); };
            for (int l = 0; l < 3; ++l)
                if (gain(l) > gain(lane)) lane = l;
        }
        plan.lanes.push_back(lane);
    }
    return plan;
}

// ---------------------------------------------------------------- options and reports

AutopilotOptions AutopilotOptions::fromJson(const nlohmann::json& j) {
    AutopilotOptions o;
    if (j.is_null()) return o;
    if (!j.is_object()) throw std::runtime_error("autopilot: expected an object");
    for (const auto& [name, value] : j.items()) {
        if (name == "aim") {
            if (value == "goal")
                o.aim = Aim::Goal;
            else if (value == "miss")
                o.aim = Aim::Miss;
            else if (value == "burst")
                o.aim = Aim::Burst;
            else
                throw std::runtime_error("autopilot.aim: \"goal\", \"miss\" or \"burst\" expected");
        } else if (name == "offset") {
            if (!value.is_number()) throw std::runtime_error("autopilot.offset: a number of kilograms expected");
            o.offset = value.get<float>();
        } else if (name == "route") {
            if (!value.is_array()) throw std::runtime_error("autopilot.route: a list of lanes expected");
            for (const auto& v : value) {
                if (v.is_null()) {
                    o.route.emplace_back();
                    continue;
                }
                if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 2)
                    throw std::runtime_error("autopilot.route: lanes are 0, 1, 2 or null");
                o.route.emplace_back(v.get<int>());
            }
        } else if (name == "missLevels") {
            if (!value.is_array()) throw std::runtime_error("autopilot.missLevels: a list of level numbers expected");
            for (const auto& v : value) {
                if (!v.is_number_integer())
                    throw std::runtime_error("autopilot.missLevels: a list of level numbers expected");
                o.missLevels.insert(v.get<int>());
            }
        } else if (name == "offer") {
            if (value != "accept" && value != "decline")
                throw std::runtime_error("autopilot.offer: \"accept\" or \"decline\" expected");
            o.acceptOffer = value == "accept";
        } else if (name == "reaction" || name == "offerPatience") {
            if (!value.is_number() || value.get<double>() < 0 || !std::isfinite(value.get<double>()))
                throw std::runtime_error("autopilot." + name + ": a number of seconds, 0 or more, expected");
            (name == "reaction" ? o.reaction : o.offerPatience) = value.get<double>();
        } else if (name != "comment") {
            throw std::runtime_error("autopilot: unknown field \"" + name + "\"");
        }
    }
    return o;
}

std::string LevelReport::line() const {
    char buf[240];
    if (burst())  // no weigh-in: the body burst on the track
        std::snprintf(buf, sizeof buf, "level %d: required %d kg, scale -, %s, special food %s", level, required,
                      verdict.c_str(), specialFood.c_str());
    else
        std::snprintf(buf, sizeof buf, "level %d: required %d kg, scale %.0f kg, %s, special food %s", level, required,
                      reading, verdict.c_str(), specialFood.c_str());
    return buf;
}

// ---------------------------------------------------------------- the autopilot

Autopilot::Autopilot(engine::World& world, AutopilotOptions options, std::unique_ptr<engine::InputSource> inner)
    : world_(world), options_(std::move(options)), inner_(std::move(inner)) {}

void Autopilot::poll(engine::Input& input, const engine::Time& time) {
    if (inner_) inner_->poll(input, time);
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
    current_.level = world_.prefs().getInt("LEVEL", 0);
    if (Mainmanager* mm = Mainmanager::inst.get()) current_.required = mm->weightrequired;
    sfBefore_ = world_.prefs().getInt("SF", 0);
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

float Autopilot::target() const {
    const float goal = static_cast<float>(current_.required) - 20;
    if (options_.offset) return std::clamp(goal + *options_.offset, 0.0f, kMaxWeight);
    if (options_.aim == AutopilotOptions::Aim::Burst) return kMaxWeight;
    if (options_.aim != AutopilotOptions::Aim::Miss && !options_.missLevels.contains(current_.level)) return goal;
    // A "MISSED" verdict needs the reading at least 80 kg away from the requirement.
    if (goal + 80 <= kMaxWeight) return goal + 80;
    if (goal - 80 >= 0) return goal - 80;
    return kMaxWeight;
}

void Autopilot::collectRows() {
    struct Item {
        float x, z, delta;
    };
    std::vector<Item> items;
    for (FOOD* f : world_.findObjectsOfType<FOOD>()) {
        const engine::Vec3 p = f->object().position();
        if (std::fabs(p.x) > kTrackHalfWidth) continue;
        float delta = 10 * f->foodvalue;
        switch (f->foodtype) {
            case FOOD::food::junk:
                break;
            case FOOD::food::healthy:
            case FOOD::food::Hoverboard:
            case FOOD::food::dumbell:
                delta = -delta;
                break;
            default:
                continue;  // does nothing on contact
        }
        items.push_back({p.x, p.z, delta});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    for (const Item& it : items) {
        if (rows_.empty() || it.z - rows_.back().z > kRowTolerance) rows_.push_back({it.z, {}});
        std::size_t lane = 0;
        for (std::size_t l = 1; l < content::kLaneX.size(); ++l)
            if (std::fabs(it.x - content::kLaneX[l]) < std::fabs(it.x - content::kLaneX[lane])) lane = l;
        rows_.back().delta[lane] = it.delta;
    }
    for (std::size_t i = 0; i < rows_.size() && i < options_.route.size(); ++i) rows_[i].forced = options_.route[i];
}

void Autopilot::planLevel() {
    collectRows();
    if (GAMEMANAGER* gm = game_.get()) replan(0, gm->TOTALWEIGHT);
}

void Autopilot::replan(std::size_t from, float weight) {
    const std::vector<RouteRow> ahead(rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.end());
    plan_ = options_.aim == AutopilotOptions::Aim::Burst && !options_.offset
                ? heaviestRoute(ahead, lane_)
                : planRoute(ahead, weight, target(), lane_);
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
        direction_ = std::clamp(direction_ + pixels * sensitivity * kAxisToStep, -kSteerLimit, kSteerLimit);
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
               now - offerTapped_ >= options_.offerPatience && world_.prefs().getInt("SF", 0) == sfBefore_) {
        // No reward came (no ad, or it was closed early). Once a reward has opened the glass, the
        // panel stays up until the glass has finished and must not be answered a second time.
        world_.log().info("autopilot: no rewarded ad came; declining the offer");
        input.tapButton("nothanks");
        declinedForNoAd_ = true;
    }

    if (due(completeSeen_, isUp(ui->levelcomplete))) {
        const int sfAfter = world_.prefs().getInt("SF", 0);
        std::string step;
        if (sfAfter > sfBefore_) {
            step = sfAfter >= 3 ? "3/3 unlocked" : std::to_string(sfAfter) + "/3";
            if (adWatched_) step += " after the ad";
        } else if (offerAnswered_ && options_.acceptOffer) {
            step = adWatched_ ? "offer accepted, no reward" : "offer accepted, no ad";
        } else if (offerAnswered_) {
            step = "declined";
        } else {
            step = "none";
        }
        current_.reading = gm->TOTALWEIGHT + 20;
        current_.verdict = ui->cheers ? ui->cheers->text() : "";
        finishLevel(current_.verdict, step);
        input.tapButton("NEXT");
    } else if (due(failSeen_, isUp(ui->levelfail))) {
        current_.reading = gm->TOTALWEIGHT + 20;
        finishLevel("BURST", "none");
        input.tapButton("retry");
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
