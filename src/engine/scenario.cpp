// Scenario parsing with clear errors, and the scripted input source that plays one.
#include "engine_api/scenario.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine_api/time.h"

namespace engine {

namespace {
double number(const nlohmann::json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_number()) throw ScenarioError(where + ": \"" + key + "\" must be a number");
    double v = j[key].get<double>();
    if (!std::isfinite(v) || v < 0) throw ScenarioError(where + ": \"" + key + "\" must be a number of 0 or more");
    return v;
}

const nlohmann::json& array(const nlohmann::json& j, const char* key) {
    if (!j[key].is_array()) throw ScenarioError(std::string("scenario: \"") + key + "\" must be a list");
    return j[key];
}

std::vector<Scenario::Change> changes(const nlohmann::json& j, const char* key, const char* flag) {
    std::vector<Scenario::Change> out;
    if (!j.contains(key)) return out;
    for (const auto& e : array(j, key)) {
        std::string where = std::string(key) + "[" + std::to_string(out.size()) + "]";
        if (!e.is_object()) throw ScenarioError(where + ": must be an object");
        if (!e.contains(flag) || !e[flag].is_boolean())
            throw ScenarioError(where + ": \"" + flag + "\" must be true or false");
        out.push_back({number(e, "at", where), e[flag].get<bool>()});
    }
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.at < b.at; });
    return out;
}
}  // namespace

Scenario Scenario::fromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw ScenarioError("scenario: must be a JSON object");
    static const std::set<std::string> known{"seed", "dt", "prefs", "taps", "drags", "focus", "pause",
                                             "studio", "language", "ads", "autopilot", "menuAd", "comment",
                                             "back", "orientation"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.contains(it.key())) throw ScenarioError("scenario: unknown field \"" + it.key() + "\"");
    Scenario s;
    if (j.contains("seed")) {
        if (!j["seed"].is_number_unsigned()) throw ScenarioError("scenario: \"seed\" must be a whole number of 0 or more");
        s.seed = j["seed"].get<std::uint64_t>();
    }
    if (j.contains("dt")) {
        double dt = number(j, "dt", "scenario");
        if (dt <= 0 || dt > 1) throw ScenarioError("scenario: \"dt\" must be above 0 and at most 1");
        s.dt = dt;
    }
    if (j.contains("prefs")) {
        if (!j["prefs"].is_object()) throw ScenarioError("scenario: \"prefs\" must be an object");
        for (auto it = j["prefs"].begin(); it != j["prefs"].end(); ++it)
            if (!it.value().is_number() && !it.value().is_string())
                throw ScenarioError("scenario: stored value \"" + it.key() + "\" must be a number or a text");
        s.prefs = j["prefs"];
    }
    if (j.contains("taps")) {
        for (const auto& e : array(j, "taps")) {
            std::string where = "taps[" + std::to_string(s.taps.size()) + "]";
            if (!e.is_object()) throw ScenarioError(where + ": must be an object");
            Tap t;
            t.at = number(e, "at", where);
            if (e.contains("button")) {
                if (!e["button"].is_string()) throw ScenarioError(where + ": \"button\" must be a text");
                t.button = e["button"].get<std::string>();
            } else if (e.contains("x") && e.contains("y")) {
                t.screen = Vec2{static_cast<float>(number(e, "x", where)), static_cast<float>(number(e, "y", where))};
            } else {
                throw ScenarioError(where + ": needs \"button\" or \"x\" and \"y\"");
            }
            s.taps.push_back(std::move(t));
        }
        std::stable_sort(s.taps.begin(), s.taps.end(), [](auto& a, auto& b) { return a.at < b.at; });
    }
    if (j.contains("drags")) {
        for (const auto& e : array(j, "drags")) {
            std::string where = "drags[" + std::to_string(s.drags.size()) + "]";
            if (!e.is_object()) throw ScenarioError(where + ": must be an object");
            Drag d;
            d.at = number(e, "at", where);
            d.duration = number(e, "duration", where);
            if (!e.contains("dx") || !e["dx"].is_number()) throw ScenarioError(where + ": \"dx\" must be a number");
            d.dx = e["dx"].get<float>();
            if (e.contains("x") || e.contains("y"))
                d.from = Vec2{static_cast<float>(number(e, "x", where)), static_cast<float>(number(e, "y", where))};
            s.drags.push_back(d);
        }
    }
    s.focus = changes(j, "focus", "focused");
    s.pause = changes(j, "pause", "paused");
    if (j.contains("back")) {
        for (const auto& e : array(j, "back")) {
            std::string where = "back[" + std::to_string(s.back.size()) + "]";
            if (!e.is_object()) throw ScenarioError(where + ": must be an object");
            s.back.push_back(number(e, "at", where));
        }
        std::stable_sort(s.back.begin(), s.back.end());
    }
    if (j.contains("orientation")) {
        auto orientationOf = [](const nlohmann::json& v, const std::string& where) {
            const auto o = v.is_string() ? orientationFromName(v.get<std::string>()) : std::nullopt;
            if (!o)
                throw ScenarioError(where + ": must be \"Portrait\", \"PortraitUpsideDown\", \"LandscapeLeft\" or "
                                            "\"LandscapeRight\"");
            return *o;
        };
        const nlohmann::json& o = j["orientation"];
        if (o.is_string()) {
            s.orientation.push_back({0, orientationOf(o, "scenario: \"orientation\"")});
        } else {
            for (const auto& e : array(j, "orientation")) {
                std::string where = "orientation[" + std::to_string(s.orientation.size()) + "]";
                if (!e.is_object() || !e.contains("orientation"))
                    throw ScenarioError(where + ": must be an object with \"at\" and \"orientation\"");
                s.orientation.push_back({number(e, "at", where), orientationOf(e["orientation"], where)});
            }
            std::stable_sort(s.orientation.begin(), s.orientation.end(), [](auto& a, auto& b) { return a.at < b.at; });
        }
    }
    if (j.contains("studio")) {
        if (!j["studio"].is_string()) throw ScenarioError("scenario: \"studio\" must be a text");
        s.studio = j["studio"].get<std::string>();
    }
    if (j.contains("language")) {
        if (!j["language"].is_string() || j["language"].get<std::string>().empty())
            throw ScenarioError("scenario: \"language\" must be a language code such as \"es\"");
        s.language = j["language"].get<std::string>();
    }
    if (j.contains("menuAd")) {
        const nlohmann::json& m = j["menuAd"];
        if (!m.is_object()) throw ScenarioError("scenario: \"menuAd\" must be an object");
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it.key() != "value" && it.key() != "image")
                throw ScenarioError("menuAd: unknown field \"" + it.key() + "\"");
        MenuAd ad;
        for (auto [key, field] : {std::pair{"value", &ad.value}, std::pair{"image", &ad.image}}) {
            if (!m.contains(key)) continue;
            if (!m[key].is_string()) throw ScenarioError(std::string("menuAd: \"") + key + "\" must be a text");
            *field = m[key].get<std::string>();
        }
        s.menuAd = std::move(ad);
    }
    for (const char* key : {"ads", "autopilot"}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_object()) throw ScenarioError(std::string("scenario: \"") + key + "\" must be an object");
        (std::string(key) == "ads" ? s.ads : s.autopilot) = j[key];
    }
    return s;
}

Scenario Scenario::fromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ScenarioError("cannot read scenario file " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) throw ScenarioError(path + ": not valid JSON");
    return fromJson(j);
}

void Scenario::applyPrefs(Prefs& p) const {
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
        if (it.value().is_number_integer())
            p.setInt(it.key(), it.value().get<int>());
        else if (it.value().is_number())
            p.setFloat(it.key(), it.value().get<float>());
        else
            p.setString(it.key(), it.value().get<std::string>());
    }
}

bool Scenario::applyTurns(Screen& screen, double now, std::size_t& next) const {
    bool turned = false;
    while (next < orientation.size() && orientation[next].at <= now + kClockEpsilon) {
        screen.turnTo(orientation[next++].orientation);
        turned = true;
    }
    return turned;
}

void ScriptedInput::poll(Input& input, const Time& time) {
    const double now = time.time + kClockEpsilon;
    while (nextBack_ < s_.back.size() && s_.back[nextBack_] <= now) {
        ++nextBack_;
        input.pressBack();
    }
    while (nextTap_ < s_.taps.size() && s_.taps[nextTap_].at <= now) {
        const auto& t = s_.taps[nextTap_++];
        if (t.screen)
            input.tapScreen(*t.screen);
        else
            input.tapButton(t.button);
    }
    while (nextFocus_ < s_.focus.size() && s_.focus[nextFocus_].at <= now) input.setFocusChange(s_.focus[nextFocus_++].on);
    while (nextPause_ < s_.pause.size() && s_.pause[nextPause_].at <= now) input.setPauseChange(s_.pause[nextPause_++].on);

    dragDone_.resize(s_.drags.size(), 0.0f);
    pointerState_.resize(s_.drags.size(), kPointerUp);
    pointerBase_.resize(s_.drags.size(), 0.0f);
    bool held = false;
    for (std::size_t i = 0; i < s_.drags.size(); ++i) {
        const auto& d = s_.drags[i];
        if (now < d.at) continue;
        float progress = d.duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (now - d.at) / d.duration));
        if (progress > dragDone_[i]) {
            input.addMotionX(d.dx * (progress - dragDone_[i]));
            dragDone_[i] = progress;
        }
        if (d.from && pointerState_[i] != kPointerReleased) {
            // The pointer goes down where the drag starts, follows the motion from the next frame
            // on, as a finger would, and is released at the drag's end point.
            if (pointerState_[i] == kPointerUp) {
                pointerState_[i] = kPointerDown;
                pointerBase_[i] = progress;
            }
            const float moved = pointerBase_[i] >= 1 ? 1 : (progress - pointerBase_[i]) / (1 - pointerBase_[i]);
            input.setPointerPosition({d.from->x + d.dx * moved, d.from->y});
            if (progress >= 1) pointerState_[i] = kPointerReleased;
        }
        if (now < d.at + d.duration) held = true;
    }
    input.setHeld(held);
}

}  // namespace engine
