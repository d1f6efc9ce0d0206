// OrbelShare: the share message and sheet, the stored reward flags, and the judgement of a
// return to the game by how long the player stayed away on the game clock.
#include "social/orbelshare.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "ads/orbelbridge.h"
#include "engine_api/localization.h"
#include "engine_api/log.h"
#include "platform/native_share.h"
#include "platform/prefs.h"
#include "engine_api/settings.h"
#include "engine_api/trace.h"
#include "engine_api/world.h"
#include "promo/orbel_links.h"

namespace {

// Pays coins for a share or a channel visit when the player returns to the game. A request puts
// the caller's action in `callBack` and a name in `freeCreditType`; the next focus gain reaches
// `judgeReturn`, which takes that name, compares the game clock with `nativeOutTime` and grants or
// refuses. A grant stores a flag in the prefs, adds the coins to the saved game data and runs the
// action. The request state is class-wide, while the counts of quick share returns belong to the
// component.
constexpr engine::Setting<const char*> kChannelUrlSetting{"social.channelUrl",
                                                          "https://www.youtube.com/@orbelgames?sub_confirmation=1"};
constexpr engine::Setting<const char*> kStorePrefixSetting{"social.storeUrlPrefix",
                                                           "https://play.google.com/store/apps/details?id="};

// `WhatsAppShare` builds these names as "WhatsAppShare" plus the kind, so "N" gives
// "WhatsAppShareN". If the two spellings differ, `judgeReturn` matches nothing and no reward is
// paid.
constexpr const char* kShareN = "WhatsAppShareN";
constexpr const char* kShareG = "WhatsAppShareG";
constexpr const char* kVisit = "YouTubeBy";
constexpr const char* kVisitOld = "YouTube";

// The closing newline puts the store link, appended in `RequestShare`, on a line of its own.
constexpr const char* kShareSubject = "Hey! I'm playing this This awesome Game! Try this out \n";

constexpr const char* kAlreadyRewarded = "Already Rewarded for sharing";
// The amounts are part of the text: a change to `kGroupShareCoins`, `kShareCoins` or
// `kSubscribeCoins` needs the matching message changed too.
constexpr const char* kRewarded25 = "Successfully Rewarded 25 Coins";
constexpr const char* kRewarded200 = "Successfully Rewarded 200 Coins";
constexpr const char* kMustShare = "Must Share With Group, Try Again";
constexpr const char* kSubscribed = "You just rewarded 1,000 coins for subscribing our channel";
constexpr const char* kMustSubscribe = "Must subscribe to channel, Try Again";

// The application's identity from the world's settings; empty in a bare world that lacks it, so
// that a share without a package is noticed rather than linking to the built-in one.
std::string identity(engine::World& world, const engine::Setting<const char*>& setting) {
    const engine::Settings& s = world.settings();
    return s.has(setting.key) ? s.getString(setting.key) : std::string();
}

// The class-wide operations have no component to ask for a world, so they use the current one; the
// result is null when there is none.
engine::Prefs* prefs() {
    engine::World* w = engine::World::current();
    return w ? &w->prefs() : nullptr;
}

// Only the exact text "true" counts as set. An absent key, another spelling or no current world
// reads as not set.
bool flagSet(const std::string& key) {
    engine::Prefs* p = prefs();
    return p != nullptr && p->getString(key, "") == "true";
}

void storeFlag(const std::string& key, const std::string& value) {
    if (engine::Prefs* p = prefs()) p->setString(key, value);
}

}  // namespace

nlohmann::json OrbelShare::defaultSettings() {
    return {
        {kChannelUrlSetting.key, kChannelUrlSetting.builtIn},
        {kStorePrefixSetting.key, kStorePrefixSetting.builtIn},
    };
}

// Covers the class-wide request state only; `instance` and the share counts of a live component
// stay as they are.
void OrbelShare::resetClassState() {
    freeCreditType.clear();
    callBack = nullptr;
    youTubeSubUrl = kChannelUrlSetting.builtIn;
    nativeOutTime = 0.0f;
    subscriptionCount = 0;
}

void OrbelShare::awake() {
    instance = this;
    youTubeSubUrl = world().settings().value(kChannelUrlSetting);
}

void OrbelShare::onDestroy() {
    // Checked because a newer component may have taken the slot in `awake`; destroying the older
    // one must not clear it.
    if (instance.get() == this) instance.reset();
}

int OrbelShare::refusedShares(const std::string& shareType) const {
    if (shareType == "N") return whatsAppNCount;
    if (shareType == "G") return whatsAppGCount;
    return 0;
}

// --- the share sheet ---

void OrbelShare::ShareNative() { startRoutine(RequestShare()); }

engine::Routine OrbelShare::RequestShare() {
    const std::string package = identity(world(), engine::kPackageIdSetting);
    if (package.empty())
        world().log().error(std::string("share: no package identifier (setting \"") + engine::kPackageIdSetting.key +
                            "\") for the store link");
    Link = world().settings().value(kStorePrefixSetting) + package;
    subject = kShareSubject;
    co_await engine::EndOfFrame();
    engine::NativeShare* sheet = world().service<engine::NativeShare>();
    if (sheet == nullptr) {
        world().log().error("share: this run has no share sheet");
        co_return;
    }
    sheet->share(identity(world(), engine::kProductNameSetting), subject + Link);
}

void OrbelShare::OnShareNative() {
    if (OrbelShare* share = instance.get()) share->ShareNative();
}

void OrbelShare::WhatsAppShare(const std::string& shareType, std::function<void()> callback) {
    callBack = std::move(callback);
    // A kind whose flag is set arms nothing, so this request earns nothing. The flags are
    // separate, so a rewarded "G" leaves "N" open.
    if (IsWhatAppShared(shareType))
        toast(kAlreadyRewarded);
    else
        freeCreditType = "WhatsAppShare" + shareType;
    OnShareNative();
}

bool OrbelShare::IsWhatAppShared(const std::string& shareType) { return flagSet(shareFlagKey(shareType)); }

void OrbelShare::SetIsWhatAppShare(const std::string& shareType, const std::string& _val) {
    storeFlag(shareFlagKey(shareType), _val);
}

// --- the channel visit ---

void OrbelShare::OnYoutubeSubscribeBy(std::function<void()> callBack_) {
    callBack = std::move(callBack_);
    engine::World* w = engine::World::current();
    // The time and the armed name are set before the page opens, because the return is judged by
    // both.
    nativeOutTime = w ? static_cast<float>(w->time().time) : 0.0f;
    freeCreditType = kVisit;
    promo::openUrl(youTubeSubUrl);
}

bool OrbelShare::IsSubscribeChannel() { return flagSet(kSubscribeFlagKey); }

void OrbelShare::SetIsSubscribeChannelTo(const std::string& _val) { storeFlag(kSubscribeFlagKey, _val); }

void OrbelShare::SetSubscriptionOnOverCount() { storeFlag(kSubscribeFlagKey, "true"); }

// --- the return ---

void OrbelShare::onApplicationFocus(bool focused) {
    // Losing focus is ignored; only a gain is judged, and it changes nothing when no reward is
    // armed.
    if (focused) judgeReturn(static_cast<float>(world().time().time));
}

void OrbelShare::judgeReturn(float now) {
    // Disarmed before anything runs: a callback or toast that leads to another focus change
    // must find nothing left to judge.
    const std::string armed = std::exchange(freeCreditType, std::string());
    // The limit is inclusive: measured from 10.0, a return at 13.0 is long and one at 12.5 is
    // quick.
    const bool longReturn = now >= nativeOutTime + kLongReturnSeconds;
    if (armed == kShareG || armed == kShareN) {
        const bool group = armed == kShareG;
        int& refused = group ? whatsAppGCount : whatsAppNCount;
        const std::string kind = group ? "G" : "N";
        const int coins = group ? kGroupShareCoins : kShareCoins;
        if (longReturn) {
            rewardShare(kind, coins, group ? kRewarded25 : kRewarded200, true, now);
        } else if (refused < 1) {
            // The first quick return is refused, taking the count from 0 to 1. The name is already
            // cleared, so the player must make a new request.
            toast(kMustShare);
            ++refused;
        } else {
            // A later quick return of the same kind is paid, but leaves the measuring time
            // unchanged.
            rewardShare(kind, coins, group ? kRewarded25 : kRewarded200, false, now);
            ++refused;
        }
    } else if (armed == kVisit || armed == kVisitOld) {
        if (longReturn) {
            nativeOutTime = now;
            rewardSubscription();
        } else if (subscriptionCount >= 1) {
            // The second quick visit is paid as well, and the count goes back to 0. The flag and
            // the coins come before the action, which may read both.
            SetSubscriptionOnOverCount();
            subscriptionCount = 0;
            toast(kSubscribed);
            addCoins(kSubscribeCoins);
            runCallBack();
        } else {
            ++subscriptionCount;
            toast(kMustSubscribe);
        }
    }
}

// The flag and the coins are stored before the action runs, because the action from `ShareOffers`
// rereads the balance for the screens.
void OrbelShare::rewardShare(const std::string& shareType, int coins, const char* message, bool restartClock,
                             float now) {
    if (restartClock) nativeOutTime = now;
    SetIsWhatAppShare(shareType, "true");
    addCoins(coins);
    runCallBack();
    toast(message);
}

void OrbelShare::rewardSubscription() {
    toast(kSubscribed);
    addCoins(kSubscribeCoins);
    // Must precede the action: `ShareOffers::refresh` reads this flag to decide whether the
    // subscribe button stays visible.
    SetSubscriptionOnOverCount();
    runCallBack();
}

void OrbelShare::addCoins(int amount) {
    engine::World* w = engine::World::current();
    if (w == nullptr) return;
    engine::Localization* loc = w->service<engine::Localization>();
    if (loc == nullptr) {
        w->log().error("share: no saved game data to add " + std::to_string(amount) + " coins to");
        return;
    }
    engine::SavedGameData& saved = loc->savedGameData();
    // The balance stops at the largest int, so what was added is the difference, not the amount.
    const int before = saved.balance(kCoins);
    // With 2147483637 coins, adding 25 stops at 2147483647, and the trace reports 10 added.
    const int balance = saved.add(kCoins, amount);
    w->trace().emit("coins", {{"balance", balance}, {"added", balance - before}});
}

void OrbelShare::toast(const std::string& message) { OrbelBridge::ToastMessage(message); }

// An empty slot is allowed and runs nothing. The action stays in the slot afterwards, until a new
// request or a reset replaces it.
void OrbelShare::runCallBack() {
    // A copy: the action may make a new request and replace the slot while it runs.
    std::function<void()> action = callBack;
    if (action) action();
}
