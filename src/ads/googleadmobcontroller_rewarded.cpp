// The controller's rewarded formats: the rewarded ad and the rewarded interstitial. Rewards are
// passed on to the facade, which runs the game's stored reward action.
#include "ads/googleadmobcontroller.h"

#include <algorithm>

#include "ads/orbelbridge.h"

namespace {

// Loads, shows and follows the two rewarded formats, and asks for the next ad when an event calls
// for one. SDK callbacks do no work where they arrive: they post to the main thread, where a word
// such as "Loaded" or "Rewarded" reaches OnAdRV or OnAdIRV. From there onRewardedWord updates the
// format's result, passes a reward on and runs the request guard. A new ad can be requested while
// the previous one is still on screen, so both formats hold on to a shown ad: the rewarded one is
// tracked by serial number, the interstitial by object address.
constexpr float kRewardedRetrySeconds = 5.0f;
constexpr float kRewardedInterstitialRetrySeconds = 9.0f;
constexpr const char* kNotReadyMessage = "Rewarded ad is not ready yet.";

// What an event word tells about one rewarded ad object's own life.
template <class Life>
void follow(Life& life, const std::string& word) {
    if (word == "Loaded" || word == "FailedToLoad") life.loading = false;
    // The count is tested before it is lowered, so a closing word without a counted show cannot
    // take it below zero.
    if ((word == "Closed" || word == "FailedToShow") && life.showsPending > 0) life.showsPending -= 1;
}

}  // namespace

// --- rewarded ---

void GoogleAdMobController::RequestAndLoadRewardedAd() {
    adsdk::MobileAds* ads = disableAds ? nullptr : sdk();
    if (ads == nullptr) {
        resultRV = eEventResult::none;
        return;
    }
    // A reward asks for the next ad while the first may still be on screen. Say ad 1 is shown
    // (showsPending 1) and "Rewarded" arrives: if the guard's claim succeeds, ad 1 moves to the
    // retired list here and ad 2 becomes current. Without the move, the assignment below would
    // drop ad 1 before its "Closed". When that word comes, showsPending falls to 0 and
    // onRewardedEvent releases ad 1.
    if (rewardedAd && (currentRewarded_.loading || currentRewarded_.showsPending > 0)) {
        currentRewarded_.ad = std::move(rewardedAd);
        retiredRewarded_.push_back(std::move(currentRewarded_));
    }
    // The serial travels with the events of this ad, so a late word still finds its own life
    // record after a newer ad has become current.
    const std::uint64_t serial = ++rewardedSerial_;
    currentRewarded_ = RewardedLife{serial, nullptr, true, 0};
    rewardedAd = ads->createRewardedAd(android_Rewarded_Id);

    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    auto word = [post, serial](const char* text) {
        return [post, serial, text = std::string(text)] {
            post([serial, text](GoogleAdMobController& self) { self.onRewardedEvent(serial, text); });
        };
    };
    // Capturing `word` by reference is enough because this helper is called only inside this
    // function; the handlers it returns own a copy of `plain` and may outlive the call.
    auto wordWithError = [&word](const char* text) { return [plain = word(text)](const adsdk::AdError&) { plain(); }; };
    rewardedAd->setEventHandlers({word("Loaded"), wordWithError("FailedToLoad"), word("Opening"),
                                  wordWithError("FailedToShow"), word("Closed"),
                                  [plain = word("Rewarded")](const adsdk::AdReward&) { plain(); }});
    // The handlers are set before the load starts, so its outcome cannot arrive unheard.
    rewardedAd->loadAd(CreateAdRequest());
}

void GoogleAdMobController::onRewardedEvent(std::uint64_t serial, const std::string& word) {
    // The ad's own life first: the entry point may supersede it and must see it up to date.
    if (serial == currentRewarded_.serial) follow(currentRewarded_, word);
    for (RewardedLife& retired : retiredRewarded_) {
        if (retired.serial == serial) follow(retired, word);
    }
    // Through the guard this may push onto retiredRewarded_, so it must stay outside the loop
    // above, where a push could invalidate the element being visited.
    OnAdRV(word);
    // A superseded ad that neither loads nor shows has nothing more to say.
    std::erase_if(retiredRewarded_, [](const RewardedLife& r) { return !r.loading && r.showsPending == 0; });
}

void GoogleAdMobController::ShowRewardedAd() {
    if (rewardedAd) {
        // Counted before show(), so that a request made during the showing retires this ad instead
        // of dropping it. "Closed" or "FailedToShow" takes the count back.
        currentRewarded_.showsPending += 1;
        rewardedAd->show();
        return;
    }
    OrbelBridge::ToastMessage(kNotReadyMessage);
}

bool GoogleAdMobController::IsRewardAdsAvaialble() const { return rewardedAd != nullptr; }

void GoogleAdMobController::DoActionRV() {
    if (claimRequest(resultRV)) RequestAndLoadRewardedAd();
}

void GoogleAdMobController::OnAdRV(const std::string& id) {
    followFullScreen(kRewardedBit, id);
    onRewardedWord(id, resultRV, &GoogleAdMobController::DoActionRV, kRewardedRetrySeconds,
                   &OrbelBridge::CallBackRewarded);
}

void GoogleAdMobController::onRewardedWord(const std::string& id, eEventResult& result, RequestGuard guard,
                                           float retrySeconds, void (*passOn)()) {
    // A reward frees the result first, because the guard below claims on it, and the game's action
    // runs before the next load is requested. Other words reach the guard only if applyEventWord
    // returns true.
    if (id == "Rewarded") {
        result = eEventResult::none;
        passOn();
    } else if (!applyEventWord(id, result, guard, retrySeconds)) {
        return;
    }
    (this->*guard)();
}

// --- rewarded interstitial ---

void GoogleAdMobController::RequestAndLoadRewardedInterstitialAd() {
    adsdk::MobileAds* ads = disableAds || !requestRVI ? nullptr : sdk();
    if (ads == nullptr) {
        // A refused load leaves nothing in flight, so the guard must be free to request again
        // once ads are allowed.
        resultIRV = eEventResult::none;
        return;
    }
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    ads->loadRewardedInterstitialAd(
        android_Rewarded_Interstitial_Id, CreateAdRequest(),
        [post](std::shared_ptr<adsdk::RewardedInterstitialAd> ad, std::optional<adsdk::AdError> error) {
            // `mutable` lets the captured pointer be moved on; in a const lambda the std::move
            // below would quietly copy it.
            post([ad = std::move(ad), error](GoogleAdMobController& self) mutable {
                self.onRewardedInterstitialLoaded(std::move(ad), error);
            });
        });
}

void GoogleAdMobController::onRewardedInterstitialLoaded(std::shared_ptr<adsdk::RewardedInterstitialAd> ad,
                                                         std::optional<adsdk::AdError> error) {
    if (error || !ad) {
        OnAdIRV("FailedToLoad");
        return;
    }
    rewardedInterstitialAd = ad;
    OnAdIRV("Loaded");
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) return;
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    // A raw pointer instead of the shared one: handlers stored in the ad that also owned it would
    // form a cycle, and the ad would never be freed.
    const adsdk::RewardedInterstitialAd* which = ad.get();  // compared, never dereferenced
    adsdk::FullScreenContentEvents events;
    events.onAdDidPresentFullScreenContent = [post, which] {
        post([which](GoogleAdMobController& self) {
            for (Presented& p : self.presentedRewardedInterstitials_) {
                if (p.ad.get() == which) p.onScreen = true;
            }
            self.OnAdIRV("Opening");
        });
    };
    events.onAdDidDismissFullScreenContent = [post, which] {
        post([which](GoogleAdMobController& self) { self.onRewardedInterstitialGone(which, "Closed"); });
    };
    events.onAdFailedToPresentFullScreenContent = [post, which](const adsdk::AdError&) {
        post([which](GoogleAdMobController& self) { self.onRewardedInterstitialGone(which, "FailedToShow"); });
    };
    ad->setEventHandlers(std::move(events));
}

void GoogleAdMobController::onRewardedInterstitialGone(const adsdk::RewardedInterstitialAd* ad, const char* word) {
    rewardedInterstitialAd.reset();
    // Compared as a string, since == on two C strings would compare their addresses.
    const bool dismissed = std::string(word) == "Closed";
    // A dismissed ad is released; a failed presentation releases the ad unless that same ad is
    // still on screen from an earlier showing.
    std::erase_if(presentedRewardedInterstitials_,
                  [ad, dismissed](const Presented& p) { return p.ad.get() == ad && (dismissed || !p.onScreen); });
    OnAdIRV(word);
}

void GoogleAdMobController::ShowRewardedInterstitialAd() {
    if (!rewardedInterstitialAd) {
        OrbelBridge::ToastMessage(kNotReadyMessage);
        return;
    }
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) return;
    const bool held = std::any_of(presentedRewardedInterstitials_.begin(), presentedRewardedInterstitials_.end(),
                                  [this](const Presented& p) { return p.ad == rewardedInterstitialAd; });
    // The entry keeps the ad alive after rewardedInterstitialAd is reset or replaced. It must
    // exist before show(), because "Opening" looks it up to set onScreen, and a repeated show of
    // the same ad reuses it.
    if (!held) presentedRewardedInterstitials_.push_back({rewardedInterstitialAd, false});
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    rewardedInterstitialAd->show(
        [post](const adsdk::AdReward&) { post([](GoogleAdMobController& self) { self.OnAdIRV("Rewarded"); }); });
}

void GoogleAdMobController::DoActionIRV() {
    if (claimRequest(resultIRV)) RequestAndLoadRewardedInterstitialAd();
}

void GoogleAdMobController::OnAdIRV(const std::string& id) {
    followFullScreen(kRewardedInterstitialBit, id);
    onRewardedWord(id, resultIRV, &GoogleAdMobController::DoActionIRV, kRewardedInterstitialRetrySeconds,
                   &OrbelBridge::CallBackIRewarded);
}
