// The simulated SDK's entry points: each records its call and promises what follows from it
// (a finished load, an opening, a refusal) on the timetable.
#include "backends/ads_sim/sim_core.h"

#include "backends/ads_sim/sim_names.h"

namespace ads_sim {

using nlohmann::json;

// Nothing completes inside the call: the callback moves into a pending step due `initLatency`
// after the current clock reading, so with a latency of 0.5 a call at 10.0 is answered at 10.5 at
// the earliest.
void SimCore::initialize(adsdk::InitializationCallback onInitialized) {
    serve([&] {
        const double now = readClock();
        record("call", json{{"call", "Initialize"}});
        Pending pending{now + config_.initLatency, Step::InitDone};
        pending.onInitialized = std::move(onInitialized);
        timetable_.schedule(std::move(pending));
    });
}

void SimCore::initializeMediationAdapter(const std::string& network) {
    serve([&] { record("call", json{{"call", "InitializeMediationAdapter"}, {"network", network}}); });
}

void SimCore::setRequestConfiguration(const adsdk::RequestConfiguration& configuration) {
    serve([&] {
        record("call",
               json{{"call", "SetRequestConfiguration"},
                    {"tagForChildDirectedTreatment", childDirectedName(configuration.tagForChildDirectedTreatment)},
                    {"testDeviceIds", configuration.testDeviceIds}});
    });
}

void SimCore::setiOSAppPauseOnBackground(bool pause) {
    serve([&] { record("call", json{{"call", "SetiOSAppPauseOnBackground"}, {"pause", pause}}); });
}

// Only one inspector can be open. The accepted call parks its callback in `inspectorClosed_`,
// while a refused call carries its own callback in the pending step, so the refusal cannot
// displace the callback of the inspector that is already up.
void SimCore::openAdInspector(adsdk::AdInspectorClosedCallback onClosed) {
    serve([&] {
        const double now = readClock();
        record("call", json{{"call", "OpenAdInspector"}});
        if (inspectorOpen_) {
            Pending refusal{now, Step::InspectorClosed};
            refusal.error = adsdk::AdError{adsdk::kInspectorErrorAlreadyOpen, "The ad inspector is already open."};
            // An empty callback becomes one that does nothing, so a refusal always carries a
            // callable of its own.
            refusal.onInspectorClosed = onClosed ? std::move(onClosed) : [](std::optional<adsdk::AdError>) {};
            timetable_.schedule(std::move(refusal));
            return;
        }
        // Set at the call and not by a later step, so a second open is refused even if it follows
        // at once.
        inspectorOpen_ = true;
        inspectorClosed_ = std::move(onClosed);
        // In manual mode no close is put on the timetable here, so the inspector does not close by
        // itself after `closeAfter`.
        if (!config_.inspector.manual) {
            Pending close{now + config_.inspector.closeAfter, Step::InspectorClosed};
            close.error = config_.inspector.closeError;
            timetable_.schedule(std::move(close));
        }
    });
}

// Returns the new ad's number and the handlers that the network's record and the game's object
// share. If the call is not served, the number stays 0 and the handlers come back already marked
// destroyed.
std::pair<int, std::shared_ptr<AdHandlers>> SimCore::createAd(Format format, const std::string& unitId,
                                                              const adsdk::AdSize& size, adsdk::AdPosition position) {
    std::pair<int, std::shared_ptr<AdHandlers>> made{0, std::make_shared<AdHandlers>()};
    const bool served = serve([&] {
        AdRecord& ad = addAd(format, unitId, made.second);
        ad.size = size;
        ad.position = position;
        made.first = ad.id;
        json fields{{"call", format == Format::Banner ? std::string("CreateBannerView") : callName("Create", format)},
                    {"ad", ad.id},
                    {"unit", unitId}};
        if (format == Format::Banner) {
            fields["size"] = sizeFields(size);
            fields["position"] = positionName(position);
        }
        record("call", std::move(fields));
    });
    // With this flag set, `AdHandle::setHandlers` ignores whatever the game tries to install on
    // the object.
    if (!served) made.second->destroyed = true;
    return made;
}

// The outcome is drawn now but delivered later, through a LoadDone step. The status turns to
// Loading at once, so `isLoaded` answers false from here on, even for an ad that was loaded
// before.
void SimCore::load(int adId, const adsdk::AdRequest& request) {
    serveAd(adId, [&](AdRecord& ad) {
        const double now = readClock();
        record("call", json{{"call", callName("Load", ad.format)},
                            {"ad", ad.id},
                            {"unit", ad.unit},
                            {"keywords", request.keywords}});
        // A newer load replaces one still in flight. With a latency of 2, loads at 10 and 11 leave
        // a single completion, due at 13; without the cancel the one due at 12 would report as
        // well.
        timetable_.cancel(ad.id, {Step::LoadDone});
        Pending done{now, Step::LoadDone, ad.id};
        if (ad.status == AdStatus::Showing) {
            // The status stays Showing and the error is due immediately, so the ad on screen is
            // not disturbed by the refused reload.
            done.error = adsdk::AdError{adsdk::kLoadErrorInvalidRequest, "An ad on screen cannot be reloaded."};
        } else {
            ad.status = AdStatus::Loading;
            done.due = now + config_.format(ad.format).latency;
            done.error = drawLoadOutcome(ad.format);
        }
        timetable_.schedule(std::move(done));
    });
}

// For the formats that have no create call: the record exists from the start of the load, before
// the game holds any object for it, and the callback travels in the pending step. The format
// selects which of the two callbacks is used; the other is ignored.
void SimCore::loadDelivered(Format format, const std::string& unitId, adsdk::AdOrientation orientation,
                            const adsdk::AdRequest& request,
                            adsdk::RewardedInterstitialLoadCallback onRewardedInterstitial,
                            adsdk::AppOpenLoadCallback onAppOpen) {
    serve([&] {
        const double now = readClock();
        AdRecord& ad = addAd(format, unitId, std::make_shared<AdHandlers>());
        ad.status = AdStatus::Loading;
        ad.orientation = orientation;
        json fields{
            {"call", callName("Load", format)}, {"ad", ad.id}, {"unit", unitId}, {"keywords", request.keywords}};
        if (format == Format::AppOpen) fields["orientation"] = orientationName(orientation);
        record("call", std::move(fields));
        Pending done{now + config_.format(format).latency, Step::LoadDone, ad.id};
        done.error = drawLoadOutcome(format);
        // Every completion must be called once, even by a caller that passed an empty callback.
        if (format == Format::RewardedInterstitial) {
            done.onRewardedInterstitial = onRewardedInterstitial ? std::move(onRewardedInterstitial)
                                                                 : [](std::shared_ptr<adsdk::RewardedInterstitialAd>,
                                                                      std::optional<adsdk::AdError>) {};
        } else {
            done.onAppOpen = onAppOpen ? std::move(onAppOpen)
                                       : [](std::shared_ptr<adsdk::AppOpenAd>, std::optional<adsdk::AdError>) {};
        }
        timetable_.schedule(std::move(done));
    });
}

// Returns true only when the showing was accepted. The order of the checks decides which error a
// refused ad gets.
bool SimCore::show(int adId) {
    bool accepted = false;
    serveAd(adId, [&](AdRecord& ad) {
        const double now = readClock();
        record("call", json{{"call", callName("Show", ad.format)}, {"ad", ad.id}});
        // A banner is accepted in any load state, since showing it only clears the hidden flag.
        if (!isFullScreen(ad.format)) {
            ad.hidden = false;
            accepted = true;
        } else if (ad.status == AdStatus::Showing || ad.status == AdStatus::Shown) {
            // Tested before the Loaded check, because a used ad is not Loaded either and would
            // otherwise be reported as not ready.
            refuseShow(ad, adsdk::kShowErrorAdReused, "The ad has already been shown.");
        } else if (ad.status != AdStatus::Loaded) {
            refuseShow(ad, adsdk::kShowErrorNotReady, "The ad is not ready.");
        } else if (fullScreenAdId_ != 0) {
            // This branch does not mark the ad as used, unlike the scripted failure below. An id
            // of 0 means that no full-screen ad is up.
            refuseShow(ad, adsdk::kShowErrorAppNotForeground, "Another full-screen ad is on screen.");
        } else if (auto scripted = nextShowOutcome(ad.format)) {
            // A scripted failure uses the ad up: showing it again gives the reused error. The
            // script is consulted only for a show that passed all the checks above.
            ad.status = AdStatus::Shown;
            refuseShow(ad, scripted->code, scripted->message);
        } else {
            ad.status = AdStatus::Showing;
            // The screen is claimed here, ahead of the Open step, so another ad shown before that
            // step runs is already refused.
            fullScreenAdId_ = ad.id;
            timetable_.schedule(Pending{now, Step::Open, ad.id});
            accepted = true;
        }
    });
    return accepted;
}

// Only the flag changes; the banner keeps its load state, and `show` brings it back.
void SimCore::hide(int adId) {
    serveAd(adId, [&](AdRecord& ad) {
        ad.hidden = true;
        record("call", json{{"call", "HideBanner"}, {"ad", adId}});
    });
}

void SimCore::setPosition(int adId, adsdk::AdPosition position) {
    serveAd(adId, [&](AdRecord& ad) {
        ad.position = position;
        record("call", json{{"call", "SetBannerPosition"}, {"ad", adId}, {"position", positionName(position)}});
    });
}

// A plain query that takes the state lock itself and records no call. It is false for an unknown
// ad and once the ad is showing or has been shown.
bool SimCore::isLoaded(int adId) const {
    std::lock_guard lock(mutex_);
    auto found = ads_.find(adId);
    return alive_ && found != ads_.end() && found->second.status == AdStatus::Loaded;
}

// Works in two stages under separate locks: first the network's record goes, then the shared
// handlers are disabled. The second stage runs even when the record is already gone.
void SimCore::destroy(int adId, const std::shared_ptr<AdHandlers>& handlers) {
    {
        std::lock_guard lock(mutex_);
        auto found = alive_ ? ads_.find(adId) : ads_.end();
        if (found != ads_.end()) {
            record("call", json{{"call", callName("Destroy", found->second.format)}, {"ad", adId}});
            // Frees the screen when the ad is destroyed while showing; otherwise every later
            // full-screen show would be refused.
            if (fullScreenAdId_ == adId) fullScreenAdId_ = 0;
            ads_.erase(found);
            timetable_.forget(adId);
        }
    }
    // Taken after the state lock: a handler running on the worker may itself call into the state.
    // Once this lock is held no handler of the ad is running, and none will run again.
    if (handlers) {
        // Waits for a handler running on the worker to finish. The mutex is recursive, so a
        // handler that destroys its own ad does not deadlock here.
        std::lock_guard lock(handlers->mutex);
        handlers->destroyed = true;
        // Emptying the handlers also releases what they captured, even if the game's object lives
        // on.
        handlers->banner = {};
        handlers->interstitial = {};
        handlers->rewarded = {};
        handlers->fullScreen = {};
        handlers->onReward = nullptr;
    }
    // Called with both locks released.
    flushRecords();
}

}  // namespace ads_sim
