// Scenario parsing with clear errors, and the scripted input source that plays one.
#include "engine_api/scenario.h"

#include <algorithm>

#include "engine_api/json_fields.h"
#include "engine_api/time.h"

namespace engine {

namespace {

// Entries of a list, in order of their time; entries at the same time keep their order.
template <class Entry>
void byTime(std::vector<Entry>& entries) {
    // The strict comparison keeps equal times in file order. The order matters because poll and
    // applyTurns walk these lists with a cursor that stops at the first entry not yet due; an
    // early entry behind a later one would be held back.
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.at < b.at; });
}

// A list of {"at": seconds, <flag>: bool} changes, sorted by time; none when the list is absent.
std::vector<Scenario::Change> changes(const JsonField& list, const char* flag) {
    std::vector<Scenario::Change> out;
    if (!list.present()) return out;
    // Each entry must give both its time and its flag.
    for (const JsonField& e : list.objects()) out.push_back({e["at"].nonNegative(), e[flag].flag()});
    byTime(out);
    return out;
}

// A missing value, one that is not a text and an unknown name all end in the same message. The
// type is tested before text() is called, so a number gets this list of names too.
ScreenOrientation orientationOf(const JsonField& v) {
    const auto o = v.present() && v.value()->is_string() ? orientationFromName(v.text()) : std::nullopt;
    if (!o) v.fail("must be \"Portrait\", \"PortraitUpsideDown\", \"LandscapeLeft\" or \"LandscapeRight\"");
    // Relies on fail() throwing: an empty optional must not get this far.
    return *o;
}

// Reads the whole scenario or throws at the first bad field. Members that are absent leave the
// Scenario's defaults alone.
Scenario read(const JsonField& j) {
    j.object();
    // A misspelt member is an error instead of being ignored, so a new member has to be added here
    // as well as read below.
    j.onlyMembers({"seed", "dt", "prefs", "taps", "drags", "focus", "pause", "studio", "language", "ads", "autopilot",
                   "menuAd", "comment", "back", "orientation"});
    Scenario s;
    if (j["seed"].present()) s.seed = j["seed"].count();
    if (const JsonField dt = j["dt"]; dt.present()) {
        s.dt = dt.nonNegative();
        // nonNegative() lets 0 through, so it is excluded here: 0.02 and 1 pass, 0 and 1.5 fail.
        if (*s.dt <= 0 || *s.dt > 1) dt.fail("must be above 0 and at most 1");
    }
    if (const JsonField prefs = j["prefs"]; prefs.present()) {
        // applyPrefs depends on this check: whatever is not a number there is read as a text.
        for (auto it = prefs.object().begin(); it != prefs.object().end(); ++it)
            if (!it.value().is_number() && !it.value().is_string()) prefs[it.key()].fail("must be a number or a text");
        s.prefs = prefs.object();
    }
    if (const JsonField taps = j["taps"]; taps.present()) {
        for (const JsonField& e : taps.objects()) {
            Scenario::Tap t;
            t.at = e["at"].nonNegative();
            // A button wins when an entry also has a position; a position needs both coordinates.
            if (e["button"].present()) {
                t.button = e["button"].text();
            } else if (e["x"].present() && e["y"].present()) {
                t.screen = Vec2{static_cast<float>(e["x"].nonNegative()), static_cast<float>(e["y"].nonNegative())};
            } else {
                e.fail("needs \"button\" or \"x\" and \"y\"");
            }
            s.taps.push_back(std::move(t));
        }
        byTime(s.taps);
    }
    // Drags are not sorted: they may overlap, and poll looks at each one by its index instead of
    // using a cursor.
    if (const JsonField drags = j["drags"]; drags.present()) {
        for (const JsonField& e : drags.objects()) {
            Scenario::Drag d;
            d.at = e["at"].nonNegative();
            d.duration = e["duration"].nonNegative();
            d.dx = static_cast<float>(e["dx"].number());
            // Without a start position the drag only adds motion and leaves the pointer alone.
            if (e["x"].present() || e["y"].present())
                d.from = Vec2{static_cast<float>(e["x"].nonNegative()), static_cast<float>(e["y"].nonNegative())};
            s.drags.push_back(d);
        }
    }
    s.focus = changes(j["focus"], "focused");
    s.pause = changes(j["pause"], "paused");
    if (const JsonField back = j["back"]; back.present()) {
        for (const JsonField& e : back.objects()) s.back.push_back(e["at"].nonNegative());
        std::stable_sort(s.back.begin(), s.back.end());
    }
    if (const JsonField o = j["orientation"]; o.present()) {
        // A plain name is short for one turn at time 0; a list gives a time for each turn.
        if (o.value()->is_string()) {
            s.orientation.push_back({0, orientationOf(o)});
        } else {
            for (const JsonField& e : o.objects())
                s.orientation.push_back({e["at"].nonNegative(), orientationOf(e["orientation"])});
            byTime(s.orientation);
        }
    }
    if (j["studio"].present()) s.studio = j["studio"].text();
    if (j["language"].present()) s.language = j["language"].nonEmptyText("a language code such as \"es\"");
    // An empty object still sets menuAd, with the defaults of its fields; leaving the member out
    // does not.
    if (const JsonField m = j["menuAd"]; m.present()) {
        m.onlyMembers({"value", "image"});
        Scenario::MenuAd ad;
        if (m["value"].present()) ad.value = m["value"].text();
        if (m["image"].present()) ad.image = m["image"].text();
        s.menuAd = std::move(ad);
    }
    // Kept as JSON here, checked only for being objects.
    if (j["ads"].present()) s.ads = j["ads"].object();
    if (j["autopilot"].present()) s.autopilot = j["autopilot"].object();
    return s;
}

}  // namespace

Scenario Scenario::fromJson(const nlohmann::json& j, const std::string& where) {
    return rethrowAs<ScenarioError>([&] { return read(JsonField(j, where)); });
}

Scenario Scenario::fromFile(const std::string& path) {
    // Its fields are named as the scenario's, as the ad network's and the autopilot's are when
    // they are read later; a file that cannot be read or parsed is named by its path.
    return rethrowAs<ScenarioError>([&] { return read(JsonField(readJsonFile(path), "scenario")); });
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

// The caller owns `next`: it starts at 0 and is passed back on each call, so a turn is applied
// once. After a long frame, overdue turns are applied one after another and the last one stands.
bool Scenario::applyTurns(Screen& screen, double now, std::size_t& next) const {
    bool turned = false;
    while (next < orientation.size() && orientation[next].at <= now + kClockEpsilon) {
        screen.turnTo(orientation[next++].orientation);
        turned = true;
    }
    return turned;
}

// Delivers what has come due since the last poll. The cursors move past an entry as it is
// delivered, so a slow frame catches up without repeating anything. It runs on unscaled time, so
// the script keeps its pace when game time is scaled.
void ScriptedInput::poll(Input& input, const Time& time) {
    // The tolerance is added once here, so an event at 0.3 is not a frame late when summed frame
    // times land just below 0.3.
    const double now = time.unscaledTime + kClockEpsilon;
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

    // resize() fills only new slots, so after the first poll these calls keep the progress of
    // drags under way.
    dragDone_.resize(s_.drags.size(), 0.0f);
    pointerState_.resize(s_.drags.size(), kPointerUp);
    pointerBase_.resize(s_.drags.size(), 0.0f);
    bool held = false;
    for (std::size_t i = 0; i < s_.drags.size(); ++i) {
        const auto& d = s_.drags[i];
        if (now < d.at) continue;
        // A drag without duration is complete at once, which also avoids dividing by zero.
        float progress = d.duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (now - d.at) / d.duration));
        if (progress > dragDone_[i]) {
            // Only the share since the last poll is added, so the total is dx at any frame rate.
            // With dx 200, at 1 and duration 2, polls at 1.5 and 2 see progress 0.25 and 0.5 and
            // add 50 each.
            input.addMotionX(d.dx * (progress - dragDone_[i]));
            dragDone_[i] = progress;
        }
        if (d.from && pointerState_[i] != kPointerReleased) {
            // The pointer goes down where the drag starts, follows the motion from the next frame
            // on, as a finger would, and is released at the drag's end point.
            if (pointerState_[i] == kPointerUp) {
                pointerState_[i] = kPointerDown;
                // The first poll may come after the drag's start. Remembering the progress at that
                // moment lets the pointer begin exactly at `from`.
                pointerBase_[i] = progress;
            }
            // Stretches the remaining progress over the full distance. With a base of 0.25,
            // progress 0.25, 0.625 and 1 give 0, 0.5 and 1. A base of 1 means the drag was over
            // when first seen: the pointer goes straight to the end, and 0/0 is avoided.
            const float moved = pointerBase_[i] >= 1 ? 1 : (progress - pointerBase_[i]) / (1 - pointerBase_[i]);
            input.setPointerPosition({d.from->x + d.dx * moved, d.from->y});
            if (progress >= 1) pointerState_[i] = kPointerReleased;
        }
        // One unfinished drag is enough to hold. A drag with no duration never does, as its end is
        // not later than its start.
        if (now < d.at + d.duration) held = true;
    }
    input.setHeld(held);
}

}  // namespace engine
