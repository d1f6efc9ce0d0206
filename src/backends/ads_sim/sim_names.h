// The words the simulated network writes into its recorded lines: call names per format, the
// names of positions, orientations, child-directed tags and ad states, and the event of each step.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "backends/ads_sim/sim_ad_record.h"
#include "backends/ads_sim/sim_timetable.h"
#include "platform/ads_sdk.h"

namespace ads_sim {

/// `verb` followed by the format's call suffix: "LoadBanner", "ShowRewardedInterstitial", ...
std::string callName(const char* verb, Format format);
const char* positionName(adsdk::AdPosition position);
const char* orientationName(adsdk::AdOrientation orientation);
const char* childDirectedName(adsdk::ChildDirectedTreatment tag);
/// The state of an ad object as the inspector lists it: "created", "loading", ...
const char* statusName(AdStatus status);
/// The event an ad's step raises. A finished load raises "OnAdLoaded" or "OnAdFailedToLoad"; the
/// full-screen formats delivered loaded speak the present/dismiss words of full-screen content.
const char* eventName(Step step, Format format, bool failed = false);

/// The "size" object of a banner's creation line.
nlohmann::json sizeFields(const adsdk::AdSize& size);
/// Adds the "code" and "message" of `error` to a line.
void addError(nlohmann::json& fields, const adsdk::AdError& error);

}  // namespace ads_sim
