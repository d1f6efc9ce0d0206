// The simulated network's state machine: what each due step changes in an ad's life, which line
// it records and which handler the worker is to run for it.
#include "backends/ads_sim/sim_core.h"

#include "backends/ads_sim/sim_ads.h"
#include "backends/ads_sim/sim_names.h"

namespace ads_sim {
namespace {

using nlohmann::json;

// A job that runs `invoke` on the ad's handlers unless the ad has been destroyed meanwhile.
template <class Invoke>
SimCore::Job onHandlers(std::shared_ptr<AdHandlers> handlers, Invoke invoke) {
    // The job shares ownership of the handlers, so it can still run after the ad's record has been
    // erased.
    return [handlers = std::move(handlers), invoke = std::move(invoke)] {
        // The lock is held while the handler runs, so another thread that needs this mutex waits
        // until the handler has returned.
        std::lock_guard lock(handlers->mutex);
        if (!handlers->destroyed) invoke(*handlers);
    };
}

// Copies the handler before calling it, so a handler that replaces its ad's handlers does not
// destroy itself while it runs.
template <class Handler, class... Args>
void call(const Handler& handler, Args&&... args) {
    Handler copy = handler;
    // An unset handler is skipped, since calling an empty std::function throws.
    if (copy) copy(std::forward<Args>(args)...);
}

// The handler a step raises in each format's event set; none where the format has no such event.
template <class Handler>
struct Raised {
    // These are pointers to members, naming a handler slot without needing an ad. A slot left null
    // means the format raises nothing.
    Handler adsdk::BannerEvents::*banner = nullptr;
    Handler adsdk::InterstitialEvents::*interstitial = nullptr;
    Handler adsdk::RewardedEvents::*rewarded = nullptr;
    Handler adsdk::FullScreenContentEvents::*fullScreen = nullptr;
};

using Plain = std::function<void()>;
using WithError = std::function<void(const adsdk::AdError&)>;

// A job that raises, with `args`, the handler that `which` names for the ad's format.
template <class Handler, class... Args>
SimCore::Job raise(const AdRecord& ad, Raised<Handler> which, Args... args) {
    // Format and arguments are captured by value because the job runs later on the worker, when
    // the record may be gone and the caller's locals certainly are.
    return onHandlers(ad.handlers, [format = ad.format, which, args...](AdHandlers& h) {
        if (format == Format::Banner && which.banner) call(h.banner.*which.banner, args...);
        if (format == Format::Interstitial && which.interstitial) call(h.interstitial.*which.interstitial, args...);
        if (format == Format::Rewarded && which.rewarded) call(h.rewarded.*which.rewarded, args...);
        // The formats with present events share one handler set, so they are matched by the
        // predicate instead of by a single format.
        if (usesPresentEvents(format) && which.fullScreen) call(h.fullScreen.*which.fullScreen, args...);
    });
}

// Which handler each step raises, per format.
using adsdk::BannerEvents;
using adsdk::FullScreenContentEvents;
using adsdk::InterstitialEvents;
using adsdk::RewardedEvents;
// No full-screen entry: formats delivered loaded report the result through their load callback in
// applyLoadDone.
constexpr Raised<Plain> kLoaded{.banner = &BannerEvents::onAdLoaded,
                                .interstitial = &InterstitialEvents::onAdLoaded,
                                .rewarded = &RewardedEvents::onAdLoaded};
constexpr Raised<WithError> kLoadFailed{.banner = &BannerEvents::onAdFailedToLoad,
                                        .interstitial = &InterstitialEvents::onAdFailedToLoad,
                                        .rewarded = &RewardedEvents::onAdFailedToLoad};
// No banner entry: a banner opens only as a click-through, which has its own step and table below.
constexpr Raised<Plain> kOpened{.interstitial = &InterstitialEvents::onAdOpening,
                                .rewarded = &RewardedEvents::onAdOpening,
                                .fullScreen = &FullScreenContentEvents::onAdDidPresentFullScreenContent};
// Matches applyOpen, which promises an impression only to formats with present events.
constexpr Raised<Plain> kImpression{.fullScreen = &FullScreenContentEvents::onAdDidRecordImpression};
constexpr Raised<Plain> kClosed{.interstitial = &InterstitialEvents::onAdClosed,
                                .rewarded = &RewardedEvents::onAdClosed,
                                .fullScreen = &FullScreenContentEvents::onAdDidDismissFullScreenContent};
constexpr Raised<WithError> kShowFailed{.interstitial = &InterstitialEvents::onAdFailedToShow,
                                        .rewarded = &RewardedEvents::onAdFailedToShow,
                                        .fullScreen = &FullScreenContentEvents::onAdFailedToPresentFullScreenContent};
constexpr Raised<Plain> kBannerOpened{.banner = &BannerEvents::onAdOpening};
constexpr Raised<Plain> kBannerClosed{.banner = &BannerEvents::onAdClosed};

}  // namespace

// The fields common to every ad event; callers add error or reward fields before recording.
json SimCore::eventFields(const AdRecord& ad, Step step, bool failed) const {
    return json{{"event", eventName(step, ad.format, failed)}, {"format", formatName(ad.format)}, {"ad", ad.id}};
}

// Scripted outcomes are used up first, in order and counted per format, and they consume no random
// number. After that the fill rate decides: with a fill of 0.8 a draw of 0.79 loads and a draw of
// 0.8 gives no fill. As the draw stays below 1, a fill of 1 always loads and a fill of 0 never
// does.
std::optional<adsdk::AdError> SimCore::drawLoadOutcome(Format format) {
    const FormatBehaviour& behaviour = config_.format(format);
    std::size_t& used = loadsUsed_[static_cast<std::size_t>(format)];
    if (used < behaviour.loads.size()) return behaviour.loads[used++];
    // 53 random bits as a fraction in [0, 1): the same sequence on every standard library.
    const double draw = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    if (draw < behaviour.fill) return std::nullopt;
    return adsdk::AdError{adsdk::kLoadErrorNoFill, "No fill."};
}

// Works through the script like drawLoadOutcome, but without a random part: once the script is
// used up, no error is returned.
std::optional<adsdk::AdError> SimCore::nextShowOutcome(Format format) {
    const FormatBehaviour& behaviour = config_.format(format);
    std::size_t& used = showsUsed_[static_cast<std::size_t>(format)];
    if (used < behaviour.shows.size()) return behaviour.shows[used++];
    return std::nullopt;
}

// The refusal is promised for the current time instead of being raised here, so it passes through
// apply like any other step and its handler runs on the worker. The ad's status is left as it is.
void SimCore::refuseShow(AdRecord& ad, int code, const std::string& message) {
    Pending failed{now_, Step::ShowFailed, ad.id};
    failed.error = adsdk::AdError{code, message};
    timetable_.schedule(std::move(failed));
}

void SimCore::apply(Pending& pending, std::vector<Job>& jobs) {
    // These two steps belong to no ad and have to be handled before the lookup, which would drop
    // them.
    if (pending.step == Step::InitDone) return applyInitDone(pending, jobs);
    if (pending.step == Step::InspectorClosed) return applyInspectorClosed(pending, jobs);

    auto found = ads_.find(pending.adId);
    if (found == ads_.end()) return;  // destroyed meanwhile
    AdRecord& ad = found->second;
    const Format format = ad.format;

    switch (pending.step) {
        // A failed load may erase the record, so `ad` must not be touched after this call.
        case Step::LoadDone: applyLoadDone(pending, ad, jobs); return;
        case Step::Open: applyOpen(pending, ad, jobs); return;
        case Step::Impression: {
            record("event", eventFields(ad, Step::Impression));
            jobs.push_back(raise(ad, kImpression));
            return;
        }
        case Step::Reward: {
            // Read by layOutScreen, which then marks the reward as earned and stops the countdown.
            ad.rewardGranted = true;
            const adsdk::AdReward reward = config_.reward;
            json fields = eventFields(ad, Step::Reward);
            fields["type"] = reward.type;
            fields["amount"] = reward.amount;
            record("event", std::move(fields));
            // Built by hand instead of with raise, because the reward handler of the other
            // rewarded format sits outside the event sets, in `onReward`.
            jobs.push_back(onHandlers(ad.handlers, [format, reward](AdHandlers& h) {
                if (format == Format::Rewarded) {
                    call(h.rewarded.onUserEarnedReward, reward);
                } else {
                    call(h.onReward, reward);
                }
            }));
            return;
        }
        case Step::Close: {
            // Dropping a second close still in the queue also keeps the closing from being
            // recorded and raised twice.
            timetable_.cancel(ad.id, {Step::Reward, Step::Close});  // closed before the countdown ended: no reward
            ad.status = AdStatus::Shown;
            ad.onScreen = false;
            // Cleared only if it names this ad, so the close cannot release the screen for another
            // one.
            if (fullScreenAdId_ == ad.id) fullScreenAdId_ = 0;
            record("event", eventFields(ad, Step::Close));
            jobs.push_back(raise(ad, kClosed));
            return;
        }
        case Step::ShowFailed: {
            // refuseShow always sets an error; the fallback covers a step scheduled without one.
            const adsdk::AdError error =
                pending.error.value_or(adsdk::AdError{adsdk::kShowErrorInternal, "Internal error."});
            json fields = eventFields(ad, Step::ShowFailed);
            addError(fields, error);
            record("event", std::move(fields));
            jobs.push_back(raise(ad, kShowFailed, error));
            return;
        }
        case Step::BannerOpen: {
            ad.overlayOpen = true;
            record("event", eventFields(ad, Step::BannerOpen));
            jobs.push_back(raise(ad, kBannerOpened));
            // The overlay follows the banner format's configured player, counted from the due
            // time. With a manual player no close is promised.
            closeAfterPlayer(ad, pending.due, config_.format(Format::Banner).player, Step::BannerClose);
            return;
        }
        case Step::BannerClose: {
            // Removes any other close promised for this overlay, so that it cannot shut a later
            // one too soon.
            timetable_.cancel(ad.id, {Step::BannerClose});
            ad.overlayOpen = false;
            record("event", eventFields(ad, Step::BannerClose));
            jobs.push_back(raise(ad, kBannerClosed));
            return;
        }
        // Listed so that the switch names every step and needs no default.
        case Step::InitDone:
        case Step::InspectorClosed: return;  // handled above
    }
}

void SimCore::applyInitDone(Pending& pending, std::vector<Job>& jobs) {
    // Starts as an object so that a configuration without adapters is recorded as {} and not as
    // null.
    json adapters = json::object();
    for (const auto& [name, status] : config_.adapters) {
        adapters[name] = json{{"ready", status.state == adsdk::AdapterState::Ready}};
    }
    // The format is a filler, as eventName ignores it for this step.
    record("event", json{{"event", eventName(Step::InitDone, Format::Banner)}, {"adapters", adapters}});
    if (pending.onInitialized) {
        // The job owns the callback and a copy of the statuses, so it reads nothing from the core
        // while on the worker. The callback gets the full statuses, the recorded line only whether
        // each adapter is ready.
        jobs.push_back(
            [callback = std::move(pending.onInitialized), statuses = config_.adapters] { callback(statuses); });
    }
}

void SimCore::applyInspectorClosed(Pending& pending, std::vector<Job>& jobs) {
    adsdk::AdInspectorClosedCallback callback = std::move(pending.onInspectorClosed);
    if (!callback) {  // the open inspector closes; a refused second opening carries its own callback
        inspectorOpen_ = false;
        callback = std::move(inspectorClosed_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        inspectorClosed_ = nullptr;
    }
    json fields{{"event", eventName(Step::InspectorClosed, Format::Banner)}};
    if (pending.error) addError(fields, *pending.error);
    record("event", std::move(fields));
    // The event is recorded even when nobody listens. On a normal close without an error the
    // callback receives an empty optional.
    if (callback) jobs.push_back([callback = std::move(callback), error = pending.error] { callback(error); });
}

// The outcome is already in `pending.error`; this step only carries it out. Formats delivered
// loaded are recognised by the callback they carry, which runs without the handlers' lock; the
// others raise an event on the ad object the caller already holds.
void SimCore::applyLoadDone(Pending& pending, AdRecord& ad, std::vector<Job>& jobs) {
    if (pending.error) {
        const adsdk::AdError error = *pending.error;
        json fields = eventFields(ad, Step::LoadDone, true);
        addError(fields, error);
        record("event", std::move(fields));
        if (pending.onRewardedInterstitial || pending.onAppOpen) {
            // Ends the life of `ad`, so the event fields have to be built before this.
            ads_.erase(ad.id);  // no ad object was ever handed out for this load
            if (pending.onRewardedInterstitial) {
                jobs.push_back(
                    [callback = std::move(pending.onRewardedInterstitial), error] { callback(nullptr, error); });
            } else {
                jobs.push_back([callback = std::move(pending.onAppOpen), error] { callback(nullptr, error); });
            }
            return;
        }
        // `hasContent` is not touched here, so a failed load does not by itself take a banner off
        // the screen.
        ad.status = AdStatus::LoadFailed;
        jobs.push_back(raise(ad, kLoadFailed, error));
        return;
    }

    ad.status = AdStatus::Loaded;
    ad.hasContent = true;
    record("event", eventFields(ad, Step::LoadDone));
    if (pending.onRewardedInterstitial) {
        // The handle shares the core and the ad's handlers, so handlers set on it are the ones
        // later steps raise.
        auto handle = std::make_shared<SimRewardedInterstitialAd>(shared_from_this(), ad.id, ad.handlers);
        // Mutable because the handle is moved out of the job into the callback.
        jobs.push_back([callback = std::move(pending.onRewardedInterstitial), handle]() mutable {
            callback(std::move(handle), std::nullopt);
        });
        return;
    }
    if (pending.onAppOpen) {
        auto handle = std::make_shared<SimAppOpenAd>(shared_from_this(), ad.id, ad.handlers);
        jobs.push_back(
            [callback = std::move(pending.onAppOpen), handle]() mutable { callback(std::move(handle), std::nullopt); });
        return;
    }
    jobs.push_back(raise(ad, kLoaded));
}

void SimCore::applyOpen(const Pending& pending, AdRecord& ad, std::vector<Job>& jobs) {
    const Format format = ad.format;
    const FormatBehaviour& behaviour = config_.format(format);
    ad.onScreen = true;
    ad.rewardGranted = false;
    // Times are counted from the due time, not from the poll that applies it, so a late poll does
    // not stretch the ad. An open due at 10.0 but applied at 10.03 with 5 ad seconds still has its
    // reward due at 15.0.
    ad.openedAt = pending.due;
    record("event", eventFields(ad, Step::Open));
    jobs.push_back(raise(ad, kOpened));
    // Due at the same time as the open, yet applied after it, because the timetable keeps ties in
    // the order they were promised.
    if (usesPresentEvents(format)) timetable_.schedule(Pending{pending.due, Step::Impression, ad.id});
    // A player who closes early gets no reward step. A manual player does, and closing before it
    // falls due cancels it.
    if (isRewardedFormat(format) && behaviour.player != PlayerAction::CloseEarly) {
        timetable_.schedule(Pending{pending.due + behaviour.adSeconds, Step::Reward, ad.id});
    }
    // Promised after the reward, so that with no delay after the end both fall due together and
    // the reward still comes first.
    closeAfterPlayer(ad, pending.due, behaviour.player, Step::Close);
}

// Opened at 10 with 5 ad seconds and 1 second after the end, the ad closes at 16; closing early
// after 2 seconds gives 12. `closeStep` lets full-screen ads and banner overlays share this rule.
void SimCore::closeAfterPlayer(const AdRecord& ad, double openedAt, PlayerAction player, Step closeStep) {
    const FormatBehaviour& behaviour = config_.format(ad.format);
    switch (player) {
        case PlayerAction::WatchToEnd:
            timetable_.schedule(Pending{openedAt + behaviour.adSeconds + behaviour.closeAfterEnd, closeStep, ad.id});
            return;
        case PlayerAction::CloseEarly:
            timetable_.schedule(Pending{openedAt + behaviour.closeEarlyAfter, closeStep, ad.id});
            return;
        // Nothing is promised, so the ad stays open until a close is scheduled from elsewhere,
        // such as for a tap.
        case PlayerAction::Manual: return;
    }
}

}  // namespace ads_sim
