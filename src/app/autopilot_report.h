// What the autopilot reports for one level: the stored level, the required weight, the scale's
// reading, the verdict and what became of the special-food step.
#pragma once

#include <string>

namespace app {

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

/// How the offer after a weigh-in was answered.
struct OfferAnswer {
    bool answered = false;   ///< the autopilot tapped breakit or nothanks
    bool accepted = false;   ///< the tap was breakit
    bool adWatched = false;  ///< a full-screen ad came up over the accepted offer
};

/// The report's special-food text for a level that began with `stepsBefore` glass steps stored
/// and reached the level-complete screen with `stepsAfter`.
std::string specialFoodStep(int stepsBefore, int stepsAfter, OfferAnswer offer);

}  // namespace app
