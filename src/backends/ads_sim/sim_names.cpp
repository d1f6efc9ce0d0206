// Names used in the simulated network's recorded lines.
#include "backends/ads_sim/sim_names.h"

namespace ads_sim {
namespace {

// Each case returns and the switch has no default, so a compiler that warns about unhandled
// enumerators can point here when a format is added.
const char* callSuffix(Format format) {
    switch (format) {
        case Format::Banner: return "Banner";
        case Format::Interstitial: return "Interstitial";
        case Format::Rewarded: return "Rewarded";
        case Format::RewardedInterstitial: return "RewardedInterstitial";
        case Format::AppOpen: return "AppOpen";
    }
    // Reached only by a value outside the listed formats; callName then yields the bare verb.
    return "";
}

}  // namespace

// `verb` must not be null, because a std::string is built from it. "Show" with AppOpen gives
// "ShowAppOpen".
std::string callName(const char* verb, Format format) { return std::string(verb) + callSuffix(format); }

// The result is a string literal, so the pointer stays valid for the whole run and needs no
// freeing.
const char* positionName(adsdk::AdPosition position) {
    switch (position) {
        case adsdk::AdPosition::Top: return "top";
        case adsdk::AdPosition::Bottom: return "bottom";
        case adsdk::AdPosition::TopLeft: return "topLeft";
        case adsdk::AdPosition::TopRight: return "topRight";
        case adsdk::AdPosition::BottomLeft: return "bottomLeft";
        case adsdk::AdPosition::BottomRight: return "bottomRight";
        case adsdk::AdPosition::Center: return "center";
    }
    return "unknown";
}

const char* orientationName(adsdk::AdOrientation orientation) {
    switch (orientation) {
        case adsdk::AdOrientation::Current: return "current";
        case adsdk::AdOrientation::Portrait: return "portrait";
        case adsdk::AdOrientation::Landscape: return "landscape";
    }
    return "unknown";
}

// The tag has three states, so the answers are the words "true" and "false" rather than JSON
// booleans, which leaves room for "unspecified".
const char* childDirectedName(adsdk::ChildDirectedTreatment tag) {
    switch (tag) {
        case adsdk::ChildDirectedTreatment::Unspecified: return "unspecified";
        case adsdk::ChildDirectedTreatment::NotChildDirected: return "false";
        case adsdk::ChildDirectedTreatment::ChildDirected: return "true";
    }
    return "unknown";
}

const char* statusName(AdStatus status) {
    switch (status) {
        case AdStatus::Created: return "created";
        case AdStatus::Loading: return "loading";
        case AdStatus::Loaded: return "loaded";
        case AdStatus::LoadFailed: return "failedToLoad";
        case AdStatus::Showing: return "showing";
        case AdStatus::Shown: return "shown";
    }
    return "unknown";
}

// `failed` matters only for LoadDone, since a failed show is a step of its own. `format` matters
// only for Open, Close and ShowFailed; steps without an ad may pass any format.
const char* eventName(Step step, Format format, bool failed) {
    const bool present = usesPresentEvents(format);
    switch (step) {
        case Step::InitDone: return "OnInitializationComplete";
        case Step::LoadDone: return failed ? "OnAdFailedToLoad" : "OnAdLoaded";
        case Step::Open: return present ? "OnAdDidPresentFullScreenContent" : "OnAdOpening";
        case Step::Impression: return "OnAdDidRecordImpression";
        case Step::Reward: return "OnUserEarnedReward";
        case Step::Close: return present ? "OnAdDidDismissFullScreenContent" : "OnAdClosed";
        case Step::ShowFailed: return present ? "OnAdFailedToPresentFullScreenContent" : "OnAdFailedToShow";
        // A banner's click-through shares its words with the opening and closing of an
        // interstitial, so a reader of the lines needs the "format" field to tell them apart.
        case Step::BannerOpen: return "OnAdOpening";
        case Step::BannerClose: return "OnAdClosed";
        case Step::InspectorClosed: return "OnAdInspectorClosed";
    }
    return "unknown";
}

// A fixed 320 by 50 banner gives kind "fixed", width 320 and height 50. An adaptive size gives its
// orientation instead of a height, because placeBanner works the height out from the width.
nlohmann::json sizeFields(const adsdk::AdSize& size) {
    using nlohmann::json;
    json fields{{"kind", size.kind == adsdk::AdSize::Kind::Fixed ? "fixed" : "anchoredAdaptive"}};
    // Both branches are wrapped in json because a string and an int have no common type for the
    // conditional.
    fields["width"] = size.width == adsdk::AdSize::kFullWidth ? json("full") : json(size.width);
    if (size.kind == adsdk::AdSize::Kind::Fixed) {
        fields["height"] = size.height;
    } else {
        fields["orientation"] = orientationName(size.orientation);
    }
    return fields;
}

// Writes into the caller's line and replaces a "code" or "message" already there.
void addError(nlohmann::json& fields, const adsdk::AdError& error) {
    fields["code"] = error.code;
    fields["message"] = error.message;
}

}  // namespace ads_sim
