// The controller's non-rewarded formats: the banner, the interstitial and the text-only
// interstitial, each with its request guard and event entry point.
#include "ads/googleadmobcontroller.h"

namespace {

// Seconds before a failed load of these formats is tried again.
constexpr float kRetrySeconds = 12.0f;

}  // namespace

// --- banner ---

void GoogleAdMobController::ShowBanner() { showBanner(std::nullopt); }

void GoogleAdMobController::ShowBanner(adsdk::AdPosition adPosition) { showBanner(adPosition); }

// Shows the banner only when its view exists and its state is loaded; DestroyBannerAd keeps the
// view object, so the pointer alone proves nothing. Otherwise the call only asks the guard for a
// load, and adPosition is not kept for that load: the new view is placed at bannerPos.
void GoogleAdMobController::showBanner(std::optional<adsdk::AdPosition> adPosition) {
    if (bannerView && resultBanner == eEventResult::loaded) {
        isBannerVisible = true;
        bannerView->show();
        if (adPosition) bannerView->setPosition(*adPosition);
        return;
    }
    DoBannerAction();
}

void GoogleAdMobController::DestroyBannerAd() {
    if (!bannerView) return;
    isBannerVisible = false;
    // With the state at none, claimRequest accepts the next ShowBanner and a new view is loaded.
    resultBanner = eEventResult::none;
    // A destroyed view reports nothing more, so its click-through page counts as closed.
    bannerOverlayOpen_ = false;
    bannerView->destroy();
}

void GoogleAdMobController::RequestBannerAd() {
    adsdk::MobileAds* ads = disableAds ? nullptr : sdk();
    if (ads == nullptr) {
        // DoBannerAction has already set the state to requested. Putting it back to none lets a
        // later call try again; left at requested, claimRequest would refuse every one.
        resultBanner = eEventResult::none;
        return;
    }
    if (bannerView) bannerView->destroy();
    bannerOverlayOpen_ = false;
    bannerView = ads->createBannerView(android_Banner_Id, adsdk::AdSize::banner(), bannerPos);
    // The handlers are in place before loadAd starts, so the outcome of the load has a receiver.
    bannerView->setEventHandlers({handOver(&GoogleAdMobController::OnAdBanner, "Loaded"),
                                  handOverError(&GoogleAdMobController::OnAdBanner, "FailedToLoad"),
                                  handOver(&GoogleAdMobController::OnAdBanner, "Opening"),
                                  handOver(&GoogleAdMobController::OnAdBanner, "Closed")});
    bannerView->loadAd(CreateAdRequest());
}

// The guard against overlapping loads. For example, failedToLoad (4) is claimed and becomes
// requested (8); a second call then finds 8, above failedToShow (5), and does nothing. Loaded (2)
// is refused by name.
void GoogleAdMobController::DoBannerAction() {
    if (claimRequest(resultBanner)) RequestBannerAd();
}

// "Closed" sets the state to closed (3), which the guard claims at once, so the old view is
// replaced by a new one. "FailedToLoad" skips the immediate guard and leaves the reload to the
// timer, 12 seconds later. After "Loaded" or "Opening" the guard runs but refuses.
void GoogleAdMobController::OnAdBanner(const std::string& id) {
    if (id == "Opening") bannerOverlayOpen_ = true;
    if (id == "Closed") bannerOverlayOpen_ = false;
    if (applyEventWord(id, resultBanner, &GoogleAdMobController::DoBannerAction, kRetrySeconds)) DoBannerAction();
}

// --- interstitial and text-only interstitial: one code path, two slots ---

GoogleAdMobController::InterstitialSlot GoogleAdMobController::interstitialSlot(bool onlyText) {
    using C = GoogleAdMobController;
    // The slot refers to the controller's own fields, so writes through it change the real ad and
    // state. inUse is a copy, which is why a slot is built for each call and not stored.
    if (onlyText) {
        return {interstitalAdOT, resultIntOT, android_Interstitial_Id_Only_Text, requestOnlyText,
                &C::DoActionIntOT, &C::OnAdIntOT};
    }
    return {interstitialAd, resultInt, android_Interstitial_Id, true, &C::DoActionInt, &C::OnAdInt};
}

void GoogleAdMobController::requestAndLoadInterstitial(const InterstitialSlot& slot) {
    adsdk::MobileAds* ads = disableAds || !slot.inUse ? nullptr : sdk();
    if (ads == nullptr) {
        // Undoes the guard's claim, as for the banner, also when the text-only format is switched
        // off.
        slot.result = eEventResult::none;
        return;
    }
    if (slot.ad) slot.ad->destroy();
    slot.ad = ads->createInterstitialAd(slot.unit);
    // The fail-to-show event is not subscribed: these formats never hear "FailedToShow".
    slot.ad->setEventHandlers({handOver(slot.entry, "Loaded"), handOverError(slot.entry, "FailedToLoad"),
                               handOver(slot.entry, "Opening"), handOver(slot.entry, "Closed"), {}});
    slot.ad->loadAd(CreateAdRequest());
}

void GoogleAdMobController::showInterstitial(const InterstitialSlot& slot) {
    // Asks the ad itself, not the state. When it is not loaded, the guard may start a load, but
    // nothing shows that ad on arrival; the caller has to ask again.
    if (slot.ad && slot.ad->isLoaded()) {
        slot.ad->show();
        return;
    }
    (this->*slot.guard)();
}

void GoogleAdMobController::onAdInterstitial(const InterstitialSlot& slot, const std::string& id) {
    if (applyEventWord(id, slot.result, slot.guard, kRetrySeconds)) (this->*slot.guard)();
}

void GoogleAdMobController::doActionInterstitial(const InterstitialSlot& slot) {
    if (claimRequest(slot.result)) requestAndLoadInterstitial(slot);
}

void GoogleAdMobController::destroyInterstitial(const InterstitialSlot& slot) {
    if (slot.ad) slot.ad->destroy();
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() { requestAndLoadInterstitial(interstitialSlot(false)); }
void GoogleAdMobController::ShowInterstitialAd() { showInterstitial(interstitialSlot(false)); }
void GoogleAdMobController::DestroyInterstitialAd() { destroyInterstitial(interstitialSlot(false)); }
// Takes no argument because the slot's guard points here, both for direct calls and for the
// delayed retry.
void GoogleAdMobController::DoActionInt() { doActionInterstitial(interstitialSlot(false)); }
void GoogleAdMobController::OnAdInt(const std::string& id) {
    followFullScreen(kInterstitialBit, id);
    onAdInterstitial(interstitialSlot(false), id);
}

void GoogleAdMobController::RequestAndLoadInterstitialAdOnlyText() {
    requestAndLoadInterstitial(interstitialSlot(true));
}
void GoogleAdMobController::ShowInterstitialAdOnlyText() { showInterstitial(interstitialSlot(true)); }
void GoogleAdMobController::DestroyInterstitialAdOnlyText() { destroyInterstitial(interstitialSlot(true)); }
void GoogleAdMobController::DoActionIntOT() { doActionInterstitial(interstitialSlot(true)); }
// Each format sets and clears its own bit: with both up fullScreenUp_ is 1 | 2 = 3, and "Closed"
// here leaves 1, so the game still counts as covered.
void GoogleAdMobController::OnAdIntOT(const std::string& id) {
    followFullScreen(kInterstitialTextBit, id);
    onAdInterstitial(interstitialSlot(true), id);
}
