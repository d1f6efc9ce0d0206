// The controller's app-open ad (loaded once per start of the ads, shown on resume and by the
// splash) and the SDK's ad inspector.
#include "ads/googleadmobcontroller.h"

#include "engine_api/log.h"
#include "engine_api/world.h"

void GoogleAdMobController::RequestAndLoadAppOpenAd() {
    if (disableAds) return;
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) return;
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    ads->loadAppOpenAd(
        android_OpenAd_Id, adsdk::AdOrientation::Portrait, CreateAdRequest(),
        [post](std::shared_ptr<adsdk::AppOpenAd> ad, std::optional<adsdk::AdError> error) {
            // A failed load is silent and not retried.
            if (error || !ad) return;
            post([ad = std::move(ad)](GoogleAdMobController& self) mutable { self.appOpenAd = std::move(ad); });
        });
}

bool GoogleAdMobController::IsOpenAdAvailable() const { return !isShowingAppOpenAd.load() && appOpenAd != nullptr; }

void GoogleAdMobController::ShowAppOpenAd() {
    if (isShowingAppOpenAd.load() || !appOpenAd) return;
    // The presentation is reported later, on an SDK thread: until then the flag is still false,
    // so a second request must not subscribe the handlers again or show the same ad twice.
    if (appOpenAd == presentedAppOpenAd_) return;
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) return;
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    std::atomic<bool>* showing = &isShowingAppOpenAd;  // outlives every handler: see the destructor
    adsdk::FullScreenContentEvents events;
    events.onAdDidDismissFullScreenContent = [post, showing] {
        showing->store(false);
        post([](GoogleAdMobController& self) { self.onAppOpenGone(true); });
    };
    events.onAdFailedToPresentFullScreenContent = [post, showing](const adsdk::AdError&) {
        showing->store(false);
        post([](GoogleAdMobController& self) { self.onAppOpenGone(false); });
    };
    events.onAdDidPresentFullScreenContent = [post, showing] {
        showing->store(true);
        post([](GoogleAdMobController& self) { self.world().log().info("AppOpenAd presented."); });
    };
    events.onAdDidRecordImpression = [post] {
        post([](GoogleAdMobController& self) { self.world().log().info("AppOpenAd recorded an impression."); });
    };
    presentedAppOpenAd_ = appOpenAd;
    appOpenAd->setEventHandlers(std::move(events));
    appOpenAd->show();
}

void GoogleAdMobController::onAppOpenGone(bool dismissed) {
    if (dismissed) world().log().info("AppOpenAd dismissed.");
    if (presentedAppOpenAd_) presentedAppOpenAd_->destroy();
    presentedAppOpenAd_.reset();
    appOpenAd.reset();
}

void GoogleAdMobController::OpenAdInspector() {
    adsdk::MobileAds* ads = sdk();
    if (ads == nullptr) return;
    auto post = mainThreadPoster(ads->mainThreadDispatcher(), this);
    // Nothing is done when the inspector closes, error or not; the hand-over keeps even that
    // nothing on the main thread.
    ads->openAdInspector([post](std::optional<adsdk::AdError>) { post([](GoogleAdMobController&) {}); });
}
