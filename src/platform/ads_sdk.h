// The mobile ads SDK as the game uses it: start-up, request configuration, the ad formats with
// their events, the ad inspector and the main-thread dispatcher. Backends: ads_sim (simulated
// network) here, a thin adapter over the SDK's C++ flavour on the phones.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The ads SDK facility. Every type here is free of engine types so that an adapter over the real
/// SDK needs nothing but the SDK.
///
/// Threading contract, for every implementation:
/// - Every operation of `MobileAds` and of the ad objects is called on the main thread (the thread
///   that drains the dispatcher), unless its comment says otherwise.
/// - Event handlers, load completions, reward callbacks, the adapter-status callback and the
///   inspector's close callback may be invoked on any thread, including a thread of the SDK while
///   the main thread is running. They must do no more than hand their work to
///   `MobileAds::mainThreadDispatcher()` (and, where the game needs it, write a single atomic).
/// - Once an ad object's `destroy()` has returned, or the object has been destroyed, none of its
///   handlers is running on another thread and none will be invoked again.
/// - An implementation invokes the handlers of one ad in the order the events happened.
namespace adsdk {

/// An SDK error: a load that failed, a presentation that failed, an inspector that closed badly.
struct AdError {
    /// The SDK's numeric code (see the `kLoadError*` and `kShowError*` constants).
    int code = 0;
    /// The SDK's human-readable message, for logs only.
    std::string message;
};

/// Load error: something went wrong inside the SDK.
inline constexpr int kLoadErrorInternal = 0;
/// Load error: the request was invalid (for example a malformed unit id).
inline constexpr int kLoadErrorInvalidRequest = 1;
/// Load error: the network could not be reached.
inline constexpr int kLoadErrorNetwork = 2;
/// Load error: the ad server had no ad for this request.
inline constexpr int kLoadErrorNoFill = 3;
/// Show error: something went wrong inside the SDK.
inline constexpr int kShowErrorInternal = 0;
/// Show error: this ad object has already been shown; a full-screen ad shows once.
inline constexpr int kShowErrorAdReused = 1;
/// Show error: the ad has not finished loading.
inline constexpr int kShowErrorNotReady = 2;
/// Show error: the app cannot present now (not in the foreground, or another full-screen ad is up).
inline constexpr int kShowErrorAppNotForeground = 3;
/// Inspector error: the inspector is already open.
inline constexpr int kInspectorErrorAlreadyOpen = 3;

/// The reward a rewarded format grants when the player has watched it to the end.
struct AdReward {
    /// The reward's type as configured for the unit.
    std::string type;
    /// The reward's amount as configured for the unit.
    double amount = 0.0;
};

/// Whether requests are to be treated as directed at children.
enum class ChildDirectedTreatment {
    /// The tag is not set; the SDK's default treatment applies.
    Unspecified,
    /// Requests are not child-directed.
    NotChildDirected,
    /// Requests are child-directed.
    ChildDirected,
};

/// Settings applied to every later ad request.
struct RequestConfiguration {
    /// The child-directed treatment tag.
    ChildDirectedTreatment tagForChildDirectedTreatment = ChildDirectedTreatment::Unspecified;
    /// Devices that receive test ads: "SIMULATOR" for emulators, otherwise device ids (32 upper-case
    /// hexadecimal digits).
    std::vector<std::string> testDeviceIds;
};

/// Whether one mediation adapter has finished starting.
enum class AdapterState {
    /// The adapter failed to start or did not start in time.
    NotReady,
    /// The adapter is started and can serve ads.
    Ready,
};

/// The start-up outcome of one mediation adapter.
struct AdapterStatus {
    /// Ready or not.
    AdapterState state = AdapterState::NotReady;
    /// The adapter's own description of its state, for logs.
    std::string description;
    /// How long the adapter took to start, in milliseconds.
    int latencyMillis = 0;
};

/// The outcome of SDK initialisation: mediation adapter name to its status, enumerated by name.
using AdapterStatusMap = std::map<std::string, AdapterStatus>;

/// Targeting information sent with one load. Each load takes a fresh request.
struct AdRequest {
    /// Targeting keywords in the order they were added.
    std::vector<std::string> keywords;

    /// Adds one targeting keyword and returns the request, so calls can be chained.
    AdRequest& addKeyword(std::string keyword) {
        keywords.push_back(std::move(keyword));
        return *this;
    }
};

/// Where a banner sits on the screen.
enum class AdPosition {
    /// Top edge, centred horizontally.
    Top,
    /// Bottom edge, centred horizontally.
    Bottom,
    /// Top-left corner.
    TopLeft,
    /// Top-right corner.
    TopRight,
    /// Bottom-left corner.
    BottomLeft,
    /// Bottom-right corner.
    BottomRight,
    /// Centre of the screen.
    Center,
};

/// Screen orientation for app-open ads and adaptive banner sizes.
enum class AdOrientation {
    /// Whatever the device is in at the time the size or ad is made.
    Current,
    /// Portrait.
    Portrait,
    /// Landscape.
    Landscape,
};

/// A banner size in density-independent pixels.
struct AdSize {
    /// How the size is determined.
    enum class Kind {
        /// A fixed width and height.
        Fixed,
        /// An anchored adaptive banner: the SDK picks the height for the width and orientation.
        AnchoredAdaptive,
    };

    /// Width value meaning "the full width of the screen".
    static constexpr int kFullWidth = -1;

    /// Fixed or anchored adaptive.
    Kind kind = Kind::Fixed;
    /// Width in dp, or `kFullWidth`.
    int width = 320;
    /// Height in dp for a fixed size; ignored (chosen by the SDK) for an adaptive size.
    int height = 50;
    /// The orientation an adaptive size is computed for.
    AdOrientation orientation = AdOrientation::Current;

    /// The SDK's standard banner, 320 by 50 dp.
    static AdSize banner() { return AdSize{}; }

    /// The anchored adaptive banner size for `orientation` at `width` dp (`kFullWidth` for the
    /// screen's width).
    static AdSize anchoredAdaptive(AdOrientation orientation, int width) {
        return AdSize{Kind::AnchoredAdaptive, width, 0, orientation};
    }
};

/// Events of a banner view. Any handler may be empty; events without a handler are dropped.
struct BannerEvents {
    /// An ad has been loaded into the view.
    std::function<void()> onAdLoaded;
    /// The load failed; the error says why.
    std::function<void(const AdError&)> onAdFailedToLoad;
    /// The player tapped the banner and its click-through overlay opened.
    std::function<void()> onAdOpening;
    /// The click-through overlay was closed and the player is back in the game.
    std::function<void()> onAdClosed;
};

/// A banner view: created with a unit, size and position; loads, shows, hides and moves.
class BannerView {
public:
    /// Destroying the object destroys the view, as `destroy()` does.
    virtual ~BannerView() = default;
    /// Replaces the view's event handlers with `events` (one set per view).
    virtual void setEventHandlers(BannerEvents events) = 0;
    /// Starts loading an ad into the view; the outcome arrives as `onAdLoaded` or `onAdFailedToLoad`.
    /// A loaded view is on screen unless it has been hidden.
    virtual void loadAd(const AdRequest& request) = 0;
    /// Puts the view on screen (again); a view without a loaded ad shows nothing.
    virtual void show() = 0;
    /// Takes the view off screen without destroying it.
    virtual void hide() = 0;
    /// Moves the view to `position`.
    virtual void setPosition(AdPosition position) = 0;
    /// Removes the view from the screen and releases it; later calls on the object do nothing and
    /// no handler runs any more.
    virtual void destroy() = 0;
};

/// Events of an interstitial ad.
struct InterstitialEvents {
    /// The ad has been loaded and can be shown.
    std::function<void()> onAdLoaded;
    /// The load failed.
    std::function<void(const AdError&)> onAdFailedToLoad;
    /// The ad is on screen.
    std::function<void()> onAdOpening;
    /// The player closed the ad.
    std::function<void()> onAdClosed;
    /// The ad could not be shown.
    std::function<void(const AdError&)> onAdFailedToShow;
};

/// A full-screen interstitial ad: one object loads and shows one ad.
class InterstitialAd {
public:
    /// Destroying the object destroys the ad, as `destroy()` does.
    virtual ~InterstitialAd() = default;
    /// Replaces the ad's event handlers with `events`.
    virtual void setEventHandlers(InterstitialEvents events) = 0;
    /// Starts loading; the outcome arrives as `onAdLoaded` or `onAdFailedToLoad`.
    virtual void loadAd(const AdRequest& request) = 0;
    /// True once the load has succeeded, until the ad has been shown or destroyed.
    virtual bool isLoaded() const = 0;
    /// Shows the ad full screen; the outcome arrives as `onAdOpening` then `onAdClosed`, or as
    /// `onAdFailedToShow` (not loaded, already shown, or another full-screen ad is up).
    virtual void show() = 0;
    /// Releases the ad; a showing ad leaves the screen; no handler runs any more.
    virtual void destroy() = 0;
};

/// Events of a rewarded ad.
struct RewardedEvents {
    /// The ad has been loaded and can be shown.
    std::function<void()> onAdLoaded;
    /// The load failed.
    std::function<void(const AdError&)> onAdFailedToLoad;
    /// The ad is on screen.
    std::function<void()> onAdOpening;
    /// The ad could not be shown.
    std::function<void(const AdError&)> onAdFailedToShow;
    /// The player closed the ad.
    std::function<void()> onAdClosed;
    /// The player watched the ad to the end and earned the reward; raised before `onAdClosed`.
    std::function<void(const AdReward&)> onUserEarnedReward;
};

/// A full-screen rewarded ad: one object loads and shows one ad.
class RewardedAd {
public:
    /// Destroying the object destroys the ad, as `destroy()` does.
    virtual ~RewardedAd() = default;
    /// Replaces the ad's event handlers with `events`.
    virtual void setEventHandlers(RewardedEvents events) = 0;
    /// Starts loading; the outcome arrives as `onAdLoaded` or `onAdFailedToLoad`.
    virtual void loadAd(const AdRequest& request) = 0;
    /// True once the load has succeeded, until the ad has been shown or destroyed.
    virtual bool isLoaded() const = 0;
    /// Shows the ad; it may be called before the load has completed, in which case the SDK reports
    /// `onAdFailedToShow`. A shown ad raises `onAdOpening`, then `onUserEarnedReward` if the player
    /// watches to the end, then `onAdClosed`.
    virtual void show() = 0;
    /// Releases the ad; a showing ad leaves the screen; no handler runs any more.
    virtual void destroy() = 0;
};

/// Events of a presented full-screen ad (rewarded interstitial and app-open).
struct FullScreenContentEvents {
    /// The ad is on screen.
    std::function<void()> onAdDidPresentFullScreenContent;
    /// The ad could not be presented.
    std::function<void(const AdError&)> onAdFailedToPresentFullScreenContent;
    /// The ad has recorded an impression.
    std::function<void()> onAdDidRecordImpression;
    /// The player closed the ad.
    std::function<void()> onAdDidDismissFullScreenContent;
};

/// A loaded rewarded interstitial, delivered by `MobileAds::loadRewardedInterstitialAd`.
class RewardedInterstitialAd {
public:
    /// Destroying the object destroys the ad, as `destroy()` does.
    virtual ~RewardedInterstitialAd() = default;
    /// Replaces the ad's full-screen event handlers with `events`.
    virtual void setEventHandlers(FullScreenContentEvents events) = 0;
    /// Presents the ad; `onReward` is invoked once if the player watches to the end (before the
    /// dismissal). A second show of the same object fails to present with `kShowErrorAdReused`.
    virtual void show(std::function<void(const AdReward&)> onReward) = 0;
    /// Releases the ad; a showing ad leaves the screen; no handler or reward callback runs any more.
    virtual void destroy() = 0;
};

/// A loaded app-open ad, delivered by `MobileAds::loadAppOpenAd`.
class AppOpenAd {
public:
    /// Destroying the object destroys the ad, as `destroy()` does.
    virtual ~AppOpenAd() = default;
    /// Replaces the ad's four event handlers with `events`.
    virtual void setEventHandlers(FullScreenContentEvents events) = 0;
    /// Presents the ad. A second show of the same object (even before the first presentation has
    /// been reported) fails to present with `kShowErrorAdReused`.
    virtual void show() = 0;
    /// Releases the ad; a showing ad leaves the screen; no handler runs any more.
    virtual void destroy() = 0;
};

/// Completion of a rewarded-interstitial load: exactly one of `ad` and `error` is set.
using RewardedInterstitialLoadCallback =
    std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error)>;
/// Completion of an app-open load: exactly one of `ad` and `error` is set.
using AppOpenLoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;
/// The adapter-status callback, invoked once when initialisation completes.
using InitializationCallback = std::function<void(const AdapterStatusMap& adapters)>;
/// The inspector's close callback; `error` is set when it closed because of a failure.
using AdInspectorClosedCallback = std::function<void(std::optional<AdError> error)>;

/// The SDK's main-thread dispatcher: a queue of work that the game drains once per frame from its
/// frame loop. It is the only path from an SDK thread into game state.
class MainThreadDispatcher {
public:
    /// Releasing the dispatcher drops any work still queued, without running it.
    virtual ~MainThreadDispatcher() = default;
    /// Queues `work` to run on the main thread at the next `drain()`. Safe to call from any thread,
    /// including from inside a drained work item.
    virtual void post(std::function<void()> work) = 0;
    /// Runs on the calling thread, in posting order, all work queued before the call; work posted
    /// meanwhile waits for the next drain. Returns how many items ran. An item that throws, of any
    /// type, is handed to the failure handler and the drain goes on with the next item: nothing
    /// leaves `drain()`.
    virtual std::size_t drain() = 0;
    /// Where the error text of a throwing item goes (the game's log). Set on the main thread, before
    /// the first drain; without one, the text goes to standard error.
    virtual void setFailureHandler(std::function<void(const std::string& error)> handler) = 0;
    /// The number of items waiting; safe to call from any thread.
    virtual std::size_t pending() const = 0;
};

/// The SDK itself: start-up, configuration, the factories of the formats and the ad inspector.
/// Ad objects must not outlive the `MobileAds` that made them; if they do, their calls do nothing.
class MobileAds {
public:
    /// Releasing the SDK stops its threads; no handler of any of its ads runs afterwards.
    virtual ~MobileAds() = default;

    /// Starts the SDK. `onInitialized` is invoked once, on any thread, when start-up completes, with
    /// every mediation adapter's status. Loads may start before it completes. Calling it again
    /// starts the SDK again and invokes the new callback once more.
    virtual void initialize(InitializationCallback onInitialized) = 0;
    /// Calls the initialise operation of the mediation adapter of the ad network `network` (for
    /// example "AppLovin"). May be called more than once; each call reaches the adapter.
    virtual void initializeMediationAdapter(const std::string& network) = 0;
    /// Applies `configuration` to every later request.
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    /// On iOS, pauses the app's audio and timers while a full-screen ad is up; elsewhere it is only
    /// recorded.
    virtual void setiOSAppPauseOnBackground(bool pause) = 0;

    /// Creates a banner view for `unitId` with `size` at `position`. Nothing loads until `loadAd`.
    virtual std::unique_ptr<BannerView> createBannerView(const std::string& unitId, const AdSize& size,
                                                         AdPosition position) = 0;
    /// Creates an interstitial for `unitId`. Nothing loads until `loadAd`.
    virtual std::unique_ptr<InterstitialAd> createInterstitialAd(const std::string& unitId) = 0;
    /// Creates a rewarded ad for `unitId`. Nothing loads until `loadAd`.
    virtual std::unique_ptr<RewardedAd> createRewardedAd(const std::string& unitId) = 0;
    /// Loads a rewarded interstitial for `unitId`; `onLoaded` is invoked once, on any thread, with
    /// the ad or the error.
    virtual void loadRewardedInterstitialAd(const std::string& unitId, const AdRequest& request,
                                            RewardedInterstitialLoadCallback onLoaded) = 0;
    /// Loads an app-open ad for `unitId` in `orientation`; `onLoaded` is invoked once, on any
    /// thread, with the ad or the error.
    virtual void loadAppOpenAd(const std::string& unitId, AdOrientation orientation, const AdRequest& request,
                               AppOpenLoadCallback onLoaded) = 0;

    /// Opens the SDK's ad inspector over the game; `onClosed` is invoked once, on any thread, when
    /// it closes (with an error if it could not open or closed because of one).
    virtual void openAdInspector(AdInspectorClosedCallback onClosed) = 0;

    /// The main-thread dispatcher through which every handler hands its work to the game.
    virtual MainThreadDispatcher& mainThreadDispatcher() = 0;
};

}  // namespace adsdk
