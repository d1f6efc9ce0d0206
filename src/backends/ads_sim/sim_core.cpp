// The simulated network's decisions: what a call schedules, what each due step changes, which
// line it records and which handler the worker is to run for it.
#include "backends/ads_sim/sim_core.h"

#include <algorithm>
#include <cmath>

#include "backends/ads_sim/sim_ads.h"

namespace ads_sim {
namespace {

using nlohmann::json;

// Steps due within this margin of the clock count as due, so that latencies expressed in
// seconds survive the rounding of a clock summed from fixed frame steps.
constexpr double kClockTolerance = 1e-6;

bool isFullScreen(Format format) { return format != Format::Banner; }
bool isRewardedFormat(Format format) { return format == Format::Rewarded || format == Format::RewardedInterstitial; }
bool usesPresentEvents(Format format) { return format == Format::RewardedInterstitial || format == Format::AppOpen; }

const char* callSuffix(Format format) {
    switch (format) {
        case Format::Banner: return "Banner";
        case Format::Interstitial: return "Interstitial";
        case Format::Rewarded: return "Rewarded";
        case Format::RewardedInterstitial: return "RewardedInterstitial";
        case Format::AppOpen: return "AppOpen";
    }
    return "";
}

std::string callName(const char* verb, Format format) { return std::string(verb) + callSuffix(format); }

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

json sizeFields(const adsdk::AdSize& size) {
    json fields{{"kind", size.kind == adsdk::AdSize::Kind::Fixed ? "fixed" : "anchoredAdaptive"}};
    fields["width"] = size.width == adsdk::AdSize::kFullWidth ? json("full") : json(size.width);
    if (size.kind == adsdk::AdSize::Kind::Fixed) {
        fields["height"] = size.height;
    } else {
        fields["orientation"] = orientationName(size.orientation);
    }
    return fields;
}

void addError(json& fields, const adsdk::AdError& error) {
    fields["code"] = error.code;
    fields["message"] = error.message;
}

// A job that runs `invoke` on the ad's handlers unless the ad has been destroyed meanwhile.
template <class Invoke>
SimCore::Job onHandlers(std::shared_ptr<AdHandlers> handlers, Invoke invoke) {
    return [handlers = std::move(handlers), invoke = std::move(invoke)] {
        std::lock_guard lock(handlers->mutex);
        if (!handlers->destroyed) invoke(*handlers);
    };
}

// Copies the handler before calling it, so a handler that replaces its ad's handlers does not
// destroy itself while it runs.
template <class Handler, class... Args>
void call(const Handler& handler, Args&&... args) {
    Handler copy = handler;
    if (copy) copy(std::forward<Args>(args)...);
}

}  // namespace

SimCore::SimCore(SimConfig config, Clock clock, Recorder recorder)
    : config_(std::move(config)),
      clock_(std::move(clock)),
      recorder_(std::move(recorder)),
      ownerThread_(std::this_thread::get_id()),
      random_(config_.seed) {}

void SimCore::shutdown() {
    std::vector<Pending> dropped;
    Recorder recorder;
    {
        std::lock_guard lock(mutex_);
        alive_ = false;
        dropped.swap(timetable_);
        recorder.swap(recorder_);
        unflushed_.clear();
        inspectorClosed_ = nullptr;
    }
    // Callbacks held by the timetable are released here, outside the lock.
}

double SimCore::readClock() {
    const double now = clock_ ? clock_() : 0.0;
    if (std::isfinite(now)) now_ = std::max(now_, now);
    return now_;
}

void SimCore::record(const char* what, json fields) { unflushed_.emplace_back(what, std::move(fields)); }

void SimCore::flushRecords() {
    if (std::this_thread::get_id() != ownerThread_) return;
    std::vector<std::pair<std::string, json>> lines;
    Recorder recorder;
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !recorder_) {
            unflushed_.clear();
            return;
        }
        lines.swap(unflushed_);
        recorder = recorder_;
    }
    for (const auto& [what, fields] : lines) recorder(what, fields);
}

void SimCore::recordHandlerFailures(const std::vector<std::string>& failures) {
    std::lock_guard lock(mutex_);
    for (const std::string& failure : failures) {
        record("error", json{{"error", "HandlerFailed"}, {"message", failure}});
    }
}

void SimCore::schedule(Pending pending) {
    pending.seq = nextSeq_++;
    timetable_.push_back(std::move(pending));
}

void SimCore::cancel(int adId, std::initializer_list<Step> steps) {
    std::erase_if(timetable_, [&](const Pending& p) {
        return p.adId == adId && std::find(steps.begin(), steps.end(), p.step) != steps.end();
    });
}

json SimCore::eventFields(const AdRecord& ad, const char* event) const {
    return json{{"event", event}, {"format", formatName(ad.format)}, {"ad", ad.id}};
}

std::optional<adsdk::AdError> SimCore::drawLoadOutcome(Format format) {
    const FormatBehaviour& behaviour = config_.format(format);
    std::size_t& used = loadsUsed_[static_cast<std::size_t>(format)];
    if (used < behaviour.loads.size()) return behaviour.loads[used++];
    // 53 random bits as a fraction in [0, 1): the same sequence on every standard library.
    const double draw = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    if (draw < behaviour.fill) return std::nullopt;
    return adsdk::AdError{adsdk::kLoadErrorNoFill, "No fill."};
}

std::optional<adsdk::AdError> SimCore::nextShowOutcome(Format format) {
    const FormatBehaviour& behaviour = config_.format(format);
    std::size_t& used = showsUsed_[static_cast<std::size_t>(format)];
    if (used < behaviour.shows.size()) return behaviour.shows[used++];
    return std::nullopt;
}

std::vector<SimCore::Job> SimCore::poll() {
    std::vector<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return jobs;
        const double now = readClock();
        for (;;) {
            auto next = timetable_.end();
            for (auto it = timetable_.begin(); it != timetable_.end(); ++it) {
                if (it->due > now + kClockTolerance) continue;
                if (next == timetable_.end() || it->due < next->due || (it->due == next->due && it->seq < next->seq))
                    next = it;
            }
            if (next == timetable_.end()) break;
            Pending pending = std::move(*next);
            timetable_.erase(next);
            apply(pending, jobs);
        }
    }
    flushRecords();
    return jobs;
}

void SimCore::apply(Pending& pending, std::vector<Job>& jobs) {
    if (pending.step == Step::InitDone) {
        json adapters = json::object();
        for (const auto& [name, status] : config_.adapters) {
            adapters[name] = json{{"ready", status.state == adsdk::AdapterState::Ready}};
        }
        record("event", json{{"event", "OnInitializationComplete"}, {"adapters", adapters}});
        if (pending.onInitialized) {
            jobs.push_back(
                [callback = std::move(pending.onInitialized), statuses = config_.adapters] { callback(statuses); });
        }
        return;
    }
    if (pending.step == Step::InspectorClosed) {
        adsdk::AdInspectorClosedCallback callback = std::move(pending.onInspectorClosed);
        if (!callback) {  // the open inspector closes; a refused second opening carries its own callback
            inspectorOpen_ = false;
            callback = std::move(inspectorClosed_);
            inspectorClosed_ = nullptr;
        }
        json fields{{"event", "OnAdInspectorClosed"}};
        if (pending.error) addError(fields, *pending.error);
        record("event", std::move(fields));
        if (callback) jobs.push_back([callback = std::move(callback), error = pending.error] { callback(error); });
        return;
    }

    auto found = ads_.find(pending.adId);
    if (found == ads_.end()) return;  // destroyed meanwhile
    AdRecord& ad = found->second;
    const Format format = ad.format;

    switch (pending.step) {
        case Step::LoadDone: applyLoadDone(pending, ad, jobs); return;
        case Step::Open: applyOpen(pending, ad, jobs); return;
        case Step::Impression: {
            record("event", eventFields(ad, "OnAdDidRecordImpression"));
            jobs.push_back(onHandlers(ad.handlers, [](AdHandlers& h) { call(h.fullScreen.onAdDidRecordImpression); }));
            return;
        }
        case Step::Reward: {
            ad.rewardGranted = true;
            const adsdk::AdReward reward = config_.reward;
            json fields = eventFields(ad, "OnUserEarnedReward");
            fields["type"] = reward.type;
            fields["amount"] = reward.amount;
            record("event", std::move(fields));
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
            cancel(ad.id, {Step::Reward, Step::Close});  // closed before the countdown ended: no reward
            ad.status = AdStatus::Shown;
            ad.onScreen = false;
            if (fullScreenAdId_ == ad.id) fullScreenAdId_ = 0;
            const char* name = usesPresentEvents(format) ? "OnAdDidDismissFullScreenContent" : "OnAdClosed";
            record("event", eventFields(ad, name));
            jobs.push_back(onHandlers(ad.handlers, [format](AdHandlers& h) {
                if (format == Format::Interstitial) call(h.interstitial.onAdClosed);
                if (format == Format::Rewarded) call(h.rewarded.onAdClosed);
                if (usesPresentEvents(format)) call(h.fullScreen.onAdDidDismissFullScreenContent);
            }));
            return;
        }
        case Step::ShowFailed: {
            const adsdk::AdError error =
                pending.error.value_or(adsdk::AdError{adsdk::kShowErrorInternal, "Internal error."});
            json fields = eventFields(
                ad, usesPresentEvents(format) ? "OnAdFailedToPresentFullScreenContent" : "OnAdFailedToShow");
            addError(fields, error);
            record("event", std::move(fields));
            jobs.push_back(onHandlers(ad.handlers, [format, error](AdHandlers& h) {
                if (format == Format::Interstitial) call(h.interstitial.onAdFailedToShow, error);
                if (format == Format::Rewarded) call(h.rewarded.onAdFailedToShow, error);
                if (usesPresentEvents(format)) call(h.fullScreen.onAdFailedToPresentFullScreenContent, error);
            }));
            return;
        }
        case Step::BannerOpen: {
            ad.overlayOpen = true;
            record("event", eventFields(ad, "OnAdOpening"));
            jobs.push_back(onHandlers(ad.handlers, [](AdHandlers& h) { call(h.banner.onAdOpening); }));
            closeAfterPlayer(ad, pending.due, config_.format(Format::Banner).player, Step::BannerClose);
            return;
        }
        case Step::BannerClose: {
            cancel(ad.id, {Step::BannerClose});
            ad.overlayOpen = false;
            record("event", eventFields(ad, "OnAdClosed"));
            jobs.push_back(onHandlers(ad.handlers, [](AdHandlers& h) { call(h.banner.onAdClosed); }));
            return;
        }
        case Step::InitDone:
        case Step::InspectorClosed: return;  // handled above
    }
}

void SimCore::applyLoadDone(Pending& pending, AdRecord& ad, std::vector<Job>& jobs) {
    const Format format = ad.format;
    if (pending.error) {
        const adsdk::AdError error = *pending.error;
        json fields = eventFields(ad, "OnAdFailedToLoad");
        addError(fields, error);
        record("event", std::move(fields));
        if (pending.onRewardedInterstitial || pending.onAppOpen) {
            ads_.erase(ad.id);  // no ad object was ever handed out for this load
            if (pending.onRewardedInterstitial) {
                jobs.push_back(
                    [callback = std::move(pending.onRewardedInterstitial), error] { callback(nullptr, error); });
            } else {
                jobs.push_back([callback = std::move(pending.onAppOpen), error] { callback(nullptr, error); });
            }
            return;
        }
        ad.status = AdStatus::LoadFailed;
        jobs.push_back(onHandlers(ad.handlers, [format, error](AdHandlers& h) {
            if (format == Format::Banner) call(h.banner.onAdFailedToLoad, error);
            if (format == Format::Interstitial) call(h.interstitial.onAdFailedToLoad, error);
            if (format == Format::Rewarded) call(h.rewarded.onAdFailedToLoad, error);
        }));
        return;
    }

    ad.status = AdStatus::Loaded;
    ad.hasContent = true;
    record("event", eventFields(ad, "OnAdLoaded"));
    if (pending.onRewardedInterstitial) {
        auto handle = std::make_shared<SimRewardedInterstitialAd>(shared_from_this(), ad.id, ad.handlers);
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
    jobs.push_back(onHandlers(ad.handlers, [format](AdHandlers& h) {
        if (format == Format::Banner) call(h.banner.onAdLoaded);
        if (format == Format::Interstitial) call(h.interstitial.onAdLoaded);
        if (format == Format::Rewarded) call(h.rewarded.onAdLoaded);
    }));
}

void SimCore::applyOpen(const Pending& pending, AdRecord& ad, std::vector<Job>& jobs) {
    const Format format = ad.format;
    const FormatBehaviour& behaviour = config_.format(format);
    ad.onScreen = true;
    ad.rewardGranted = false;
    ad.openedAt = pending.due;
    const char* name = usesPresentEvents(format) ? "OnAdDidPresentFullScreenContent" : "OnAdOpening";
    record("event", eventFields(ad, name));
    jobs.push_back(onHandlers(ad.handlers, [format](AdHandlers& h) {
        if (format == Format::Interstitial) call(h.interstitial.onAdOpening);
        if (format == Format::Rewarded) call(h.rewarded.onAdOpening);
        if (usesPresentEvents(format)) call(h.fullScreen.onAdDidPresentFullScreenContent);
    }));
    if (usesPresentEvents(format)) schedule(Pending{pending.due, 0, Step::Impression, ad.id});
    if (isRewardedFormat(format) && behaviour.player != PlayerAction::CloseEarly) {
        schedule(Pending{pending.due + behaviour.adSeconds, 0, Step::Reward, ad.id});
    }
    closeAfterPlayer(ad, pending.due, behaviour.player, Step::Close);
}

void SimCore::closeAfterPlayer(const AdRecord& ad, double openedAt, PlayerAction player, Step closeStep) {
    const FormatBehaviour& behaviour = config_.format(ad.format);
    switch (player) {
        case PlayerAction::WatchToEnd:
            schedule(Pending{openedAt + behaviour.adSeconds + behaviour.closeAfterEnd, 0, closeStep, ad.id});
            return;
        case PlayerAction::CloseEarly:
            schedule(Pending{openedAt + behaviour.closeEarlyAfter, 0, closeStep, ad.id});
            return;
        case PlayerAction::Manual: return;
    }
}

void SimCore::initialize(adsdk::InitializationCallback onInitialized) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        const double now = readClock();
        record("call", json{{"call", "Initialize"}});
        Pending pending{now + config_.initLatency, 0, Step::InitDone};
        pending.onInitialized = std::move(onInitialized);
        schedule(std::move(pending));
    }
    flushRecords();
}

void SimCore::initializeMediationAdapter(const std::string& network) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        record("call", json{{"call", "InitializeMediationAdapter"}, {"network", network}});
    }
    flushRecords();
}

void SimCore::setRequestConfiguration(const adsdk::RequestConfiguration& configuration) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        record("call",
               json{{"call", "SetRequestConfiguration"},
                    {"tagForChildDirectedTreatment", childDirectedName(configuration.tagForChildDirectedTreatment)},
                    {"testDeviceIds", configuration.testDeviceIds}});
    }
    flushRecords();
}

void SimCore::setiOSAppPauseOnBackground(bool pause) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        record("call", json{{"call", "SetiOSAppPauseOnBackground"}, {"pause", pause}});
    }
    flushRecords();
}

void SimCore::openAdInspector(adsdk::AdInspectorClosedCallback onClosed) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        const double now = readClock();
        record("call", json{{"call", "OpenAdInspector"}});
        if (inspectorOpen_) {
            Pending refusal{now, 0, Step::InspectorClosed};
            refusal.error = adsdk::AdError{adsdk::kInspectorErrorAlreadyOpen, "The ad inspector is already open."};
            refusal.onInspectorClosed = onClosed ? std::move(onClosed) : [](std::optional<adsdk::AdError>) {};
            schedule(std::move(refusal));
        } else {
            inspectorOpen_ = true;
            inspectorClosed_ = std::move(onClosed);
            if (!config_.inspector.manual) {
                Pending close{now + config_.inspector.closeAfter, 0, Step::InspectorClosed};
                close.error = config_.inspector.closeError;
                schedule(std::move(close));
            }
        }
    }
    flushRecords();
}

std::pair<int, std::shared_ptr<AdHandlers>> SimCore::createAd(Format format, const std::string& unitId,
                                                              const adsdk::AdSize& size, adsdk::AdPosition position) {
    std::pair<int, std::shared_ptr<AdHandlers>> made{0, std::make_shared<AdHandlers>()};
    {
        std::lock_guard lock(mutex_);
        if (!alive_) {
            made.second->destroyed = true;
            return made;
        }
        AdRecord ad;
        ad.id = nextAdId_++;
        ad.format = format;
        ad.unit = unitId;
        ad.handlers = made.second;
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
        ads_.emplace(ad.id, std::move(ad));
    }
    flushRecords();
    return made;
}

void SimCore::load(int adId, const adsdk::AdRequest& request) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        auto found = ads_.find(adId);
        if (found == ads_.end()) return;
        AdRecord& ad = found->second;
        const double now = readClock();
        record("call", json{{"call", callName("Load", ad.format)},
                            {"ad", ad.id},
                            {"unit", ad.unit},
                            {"keywords", request.keywords}});
        cancel(ad.id, {Step::LoadDone});
        Pending done{now, 0, Step::LoadDone, ad.id};
        if (ad.status == AdStatus::Showing) {
            done.error = adsdk::AdError{adsdk::kLoadErrorInvalidRequest, "An ad on screen cannot be reloaded."};
        } else {
            ad.status = AdStatus::Loading;
            done.due = now + config_.format(ad.format).latency;
            done.error = drawLoadOutcome(ad.format);
        }
        schedule(std::move(done));
    }
    flushRecords();
}

void SimCore::loadDelivered(Format format, const std::string& unitId, adsdk::AdOrientation orientation,
                            const adsdk::AdRequest& request,
                            adsdk::RewardedInterstitialLoadCallback onRewardedInterstitial,
                            adsdk::AppOpenLoadCallback onAppOpen) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        const double now = readClock();
        AdRecord ad;
        ad.id = nextAdId_++;
        ad.format = format;
        ad.unit = unitId;
        ad.handlers = std::make_shared<AdHandlers>();
        ad.status = AdStatus::Loading;
        ad.orientation = orientation;
        json fields{
            {"call", callName("Load", format)}, {"ad", ad.id}, {"unit", unitId}, {"keywords", request.keywords}};
        if (format == Format::AppOpen) fields["orientation"] = orientationName(orientation);
        record("call", std::move(fields));
        Pending done{now + config_.format(format).latency, 0, Step::LoadDone, ad.id};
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
        ads_.emplace(ad.id, std::move(ad));
        schedule(std::move(done));
    }
    flushRecords();
}

void SimCore::refuseShow(AdRecord& ad, int code, const std::string& message) {
    Pending failed{now_, 0, Step::ShowFailed, ad.id};
    failed.error = adsdk::AdError{code, message};
    schedule(std::move(failed));
}

bool SimCore::show(int adId) {
    bool accepted = false;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return false;
        auto found = ads_.find(adId);
        if (found == ads_.end()) return false;
        AdRecord& ad = found->second;
        const double now = readClock();
        record("call", json{{"call", callName("Show", ad.format)}, {"ad", ad.id}});
        if (!isFullScreen(ad.format)) {
            ad.hidden = false;
            accepted = true;
        } else if (ad.status == AdStatus::Showing || ad.status == AdStatus::Shown) {
            refuseShow(ad, adsdk::kShowErrorAdReused, "The ad has already been shown.");
        } else if (ad.status != AdStatus::Loaded) {
            refuseShow(ad, adsdk::kShowErrorNotReady, "The ad is not ready.");
        } else if (fullScreenAdId_ != 0) {
            refuseShow(ad, adsdk::kShowErrorAppNotForeground, "Another full-screen ad is on screen.");
        } else if (auto scripted = nextShowOutcome(ad.format)) {
            ad.status = AdStatus::Shown;
            refuseShow(ad, scripted->code, scripted->message);
        } else {
            ad.status = AdStatus::Showing;
            fullScreenAdId_ = ad.id;
            schedule(Pending{now, 0, Step::Open, ad.id});
            accepted = true;
        }
    }
    flushRecords();
    return accepted;
}

void SimCore::hide(int adId) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        auto found = ads_.find(adId);
        if (found == ads_.end()) return;
        found->second.hidden = true;
        record("call", json{{"call", "HideBanner"}, {"ad", adId}});
    }
    flushRecords();
}

void SimCore::setPosition(int adId, adsdk::AdPosition position) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        auto found = ads_.find(adId);
        if (found == ads_.end()) return;
        found->second.position = position;
        record("call", json{{"call", "SetBannerPosition"}, {"ad", adId}, {"position", positionName(position)}});
    }
    flushRecords();
}

bool SimCore::isLoaded(int adId) const {
    std::lock_guard lock(mutex_);
    auto found = ads_.find(adId);
    return alive_ && found != ads_.end() && found->second.status == AdStatus::Loaded;
}

void SimCore::destroy(int adId, const std::shared_ptr<AdHandlers>& handlers) {
    {
        std::lock_guard lock(mutex_);
        auto found = alive_ ? ads_.find(adId) : ads_.end();
        if (found != ads_.end()) {
            record("call", json{{"call", callName("Destroy", found->second.format)}, {"ad", adId}});
            if (fullScreenAdId_ == adId) fullScreenAdId_ = 0;
            ads_.erase(found);
            std::erase_if(timetable_, [adId](const Pending& p) { return p.adId == adId; });
        }
    }
    // Taken after the state lock: a handler running on the worker may itself call into the state.
    // Once this lock is held no handler of the ad is running, and none will run again.
    if (handlers) {
        std::lock_guard lock(handlers->mutex);
        handlers->destroyed = true;
        handlers->banner = {};
        handlers->interstitial = {};
        handlers->rewarded = {};
        handlers->fullScreen = {};
        handlers->onReward = nullptr;
    }
    flushRecords();
}

void SimCore::closeTapped() {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        const double now = readClock();
        json fields{{"input", "CloseTapped"}};
        auto full = ads_.find(fullScreenAdId_);
        auto overlay =
            std::find_if(ads_.begin(), ads_.end(), [](const auto& entry) { return entry.second.overlayOpen; });
        if (inspectorOpen_) {
            fields["target"] = "inspector";
            std::erase_if(timetable_,
                          [](const Pending& p) { return p.step == Step::InspectorClosed && !p.onInspectorClosed; });
            Pending close{now, 0, Step::InspectorClosed};
            close.error = config_.inspector.closeError;
            schedule(std::move(close));
        } else if (full != ads_.end() && full->second.onScreen) {
            fields["target"] = "fullScreen";
            fields["ad"] = full->first;
            // A reward whose countdown ended by the tap is due no later than this close and is applied
            // first; the close drops a later one.
            cancel(full->first, {Step::Close});
            schedule(Pending{now, 0, Step::Close, full->first});
        } else if (overlay != ads_.end()) {
            fields["target"] = "bannerOverlay";
            fields["ad"] = overlay->first;
            cancel(overlay->first, {Step::BannerClose});
            schedule(Pending{now, 0, Step::BannerClose, overlay->first});
        } else {
            fields["target"] = "none";
        }
        record("input", std::move(fields));
    }
    flushRecords();
}

void SimCore::bannerTapped(int adId) {
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return;
        const double now = readClock();
        record("input", json{{"input", "BannerTapped"}, {"ad", adId}});
        auto found = ads_.find(adId);
        const bool anyOverlay =
            std::any_of(ads_.begin(), ads_.end(), [](const auto& entry) { return entry.second.overlayOpen; });
        if (found != ads_.end() && found->second.format == Format::Banner && found->second.hasContent &&
            !found->second.hidden && !anyOverlay && fullScreenAdId_ == 0 && !inspectorOpen_) {
            cancel(adId, {Step::BannerOpen});
            schedule(Pending{now, 0, Step::BannerOpen, adId});
        }
    }
    flushRecords();
}

BannerOnScreen SimCore::placeBanner(const AdRecord& ad) const {
    const int screenWidth = config_.screenWidth;
    const int screenHeight = config_.screenHeight;
    BannerOnScreen banner{ad.id, ad.unit, ad.position};
    int width = ad.size.width == adsdk::AdSize::kFullWidth ? screenWidth : ad.size.width;
    width = std::clamp(width, 1, screenWidth);
    int height = ad.size.height;
    if (ad.size.kind == adsdk::AdSize::Kind::AnchoredAdaptive) {
        // The simulated network's rule for adaptive heights: a fixed share of the width, kept within
        // the heights phones actually get.
        const bool landscape = ad.size.orientation == adsdk::AdOrientation::Landscape ||
                               (ad.size.orientation == adsdk::AdOrientation::Current && screenWidth > screenHeight);
        height = landscape ? std::clamp(static_cast<int>(std::lround(width / 12.8)), 32, 90)
                           : std::clamp(static_cast<int>(std::lround(width / 6.4)), 50, 90);
    }
    height = std::clamp(height, 1, screenHeight);
    banner.width = width;
    banner.height = height;
    const int centreX = (screenWidth - width) / 2;
    const int right = screenWidth - width;
    const int bottom = screenHeight - height;
    switch (ad.position) {
        case adsdk::AdPosition::Top:
            banner.x = centreX;
            banner.y = 0;
            break;
        case adsdk::AdPosition::Bottom:
            banner.x = centreX;
            banner.y = bottom;
            break;
        case adsdk::AdPosition::TopLeft:
            banner.x = 0;
            banner.y = 0;
            break;
        case adsdk::AdPosition::TopRight:
            banner.x = right;
            banner.y = 0;
            break;
        case adsdk::AdPosition::BottomLeft:
            banner.x = 0;
            banner.y = bottom;
            break;
        case adsdk::AdPosition::BottomRight:
            banner.x = right;
            banner.y = bottom;
            break;
        case adsdk::AdPosition::Center:
            banner.x = centreX;
            banner.y = (screenHeight - height) / 2;
            break;
    }
    banner.overlayOpen = ad.overlayOpen;
    return banner;
}

ScreenView SimCore::view() const {
    std::lock_guard lock(mutex_);
    ScreenView view;
    view.screenWidth = config_.screenWidth;
    view.screenHeight = config_.screenHeight;
    view.inspectorOpen = inspectorOpen_;
    for (const auto& [id, ad] : ads_) {
        view.ads.push_back(AdStateLine{id, ad.format, ad.unit, statusName(ad.status)});
        if (ad.format == Format::Banner && ad.hasContent && !ad.hidden) view.banners.push_back(placeBanner(ad));
        if (ad.onScreen) {
            FullScreenOnScreen full{id, ad.format, ad.unit};
            full.rewardEarned = ad.rewardGranted;
            if (isRewardedFormat(ad.format) && !ad.rewardGranted) {
                full.countdownLeft = std::max(0.0, ad.openedAt + config_.format(ad.format).adSeconds - now_);
            }
            view.fullScreen = full;
        }
    }
    return view;
}

}  // namespace ads_sim
