// The autopilot's line per level and the words it uses for the special-food step.
#include "app/autopilot_report.h"

#include <cstdio>

#include "game/game_rules.h"

namespace app {

// Formats a finished level as one line of text, and words its special-food step by comparing the
// stored step counts from before and after the level.
std::string LevelReport::line() const {
    char buf[240];
    if (burst())  // no weigh-in: the body burst on the track
        std::snprintf(buf, sizeof buf, "level %d: required %d kg, scale -, %s, special food %s", level, required,
                      verdict.c_str(), specialFood.c_str());
    else
        std::snprintf(buf, sizeof buf, "level %d: required %d kg, scale %.0f kg, %s, special food %s", level, required,
                      reading, verdict.c_str(), specialFood.c_str());
    // snprintf cuts a longer text to fit the buffer and still terminates it.
    return buf;
}

std::string specialFoodStep(int stepsBefore, int stepsAfter, OfferAnswer offer) {
    if (stepsAfter > stepsBefore) {
        const std::string total = std::to_string(game::kStepsToUnlock);
        // With three steps to unlock, going from 0 to 1 gives "1/3". A count of 3 or more gives
        // "3/3 unlocked", so the first number never exceeds the total.
        std::string step = stepsAfter >= game::kStepsToUnlock ? total + "/" + total + " unlocked"
                                                              : std::to_string(stepsAfter) + "/" + total;
        if (offer.adWatched) step += " after the ad";
        return step;
    }
    // Reached when the count did not rise, so an accepted offer here brought no step.
    if (offer.answered && offer.accepted)
        return offer.adWatched ? "offer accepted, no reward" : "offer accepted, no ad";
    if (offer.answered) return "declined";
    return "none";
}

}  // namespace app
