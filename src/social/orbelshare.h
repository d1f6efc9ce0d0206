// OrbelShare: sharing the game through the native share sheet and visiting the studio's video
// channel, rewarded with coins when the player comes back after staying away long enough.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/class_state.h"
#include "engine_api/component.h"
#include "engine_api/ref.h"
#include "engine_api/routine.h"

/// The share component: one instance in the kept studio object. Apart from the share routine
/// every operation and field is class-wide, so screens call it without a reference. Call it on
/// the main thread only.
class OrbelShare : public engine::Component {
public:
    /// Coins for a rewarded share of kind "G".
    static constexpr int kGroupShareCoins = 25;
    /// Coins for a rewarded share of kind "N".
    static constexpr int kShareCoins = 200;
    /// Coins for the channel subscription.
    static constexpr int kSubscribeCoins = 1000;
    /// Seconds away (on the game clock) from which a return counts as long.
    static constexpr float kLongReturnSeconds = 3.0f;
    /// The currency the rewards are paid in.
    static constexpr const char* kCoins = "coins";

    /// The component, set at creation.
    static inline engine::Ref<OrbelShare> instance{};
    /// The reward waiting for the next return: "WhatsAppShareN", "WhatsAppShareG", "YouTubeBy"
    /// ("YouTube" is judged the same) or empty for none. Cleared at every return.
    static inline std::string freeCreditType;
    /// The caller's action, run when a reward is granted; replaced by every request.
    static inline std::function<void()> callBack;
    /// The studio's channel page, opened by OnYoutubeSubscribeBy; from the setting
    /// "social.channelUrl" when the component is made.
    static inline std::string youTubeSubUrl;

    /// No reward armed, no absence measured, no refused visit, the default channel address.
    static void resetClassState();
    static inline const engine::ClassStateReset classStateReset{&resetClassState};
    /// The settings keys this component reads ("social.channelUrl", "social.storeUrlPrefix"),
    /// with their defaults.
    static nlohmann::json defaultSettings();

    /// Starts RequestShare on this component.
    void ShareNative();
    /// Builds the share message and, at the end of the frame, opens the share sheet.
    engine::Routine RequestShare();
    /// Starts RequestShare on `instance`; nothing without one.
    static void OnShareNative();
    /// A share of kind `shareType` ("N" or "G"), rewarded on the return unless that kind was
    /// rewarded before; the share sheet opens either way.
    static void WhatsAppShare(const std::string& shareType, std::function<void()> callback);
    /// The stored flag of that share kind is "true".
    static bool IsWhatAppShared(const std::string& shareType);
    /// Stores `_val` as the flag of that share kind.
    static void SetIsWhatAppShare(const std::string& shareType, const std::string& _val);
    /// A channel visit, rewarded on the return: opens `youTubeSubUrl`.
    static void OnYoutubeSubscribeBy(std::function<void()> callBack);
    /// The stored subscription flag is "true".
    static bool IsSubscribeChannel();
    /// Stores `_val` as the subscription flag.
    static void SetIsSubscribeChannelTo(const std::string& _val);
    /// Stores "true" as the subscription flag.
    static void SetSubscriptionOnOverCount();

    /// The stored flag's key of a share kind.
    static std::string shareFlagKey(const std::string& shareType) { return "IsWhatAppShare" + shareType; }
    /// The stored subscription flag's key.
    static constexpr const char* kSubscribeFlagKey = "IsSubscribeChannel";

    // Read-only views of the private state, for the screens and the tests.
    /// The game-clock time absences are measured from.
    static float outTime() { return nativeOutTime; }
    /// Quick returns from the channel page refused so far.
    static int refusedVisits() { return subscriptionCount; }
    /// Quick returns from shares of kind "N" / "G" on this component.
    int refusedShares(const std::string& shareType) const;
    /// The store link of the last share message.
    const std::string& shareLink() const { return Link; }

protected:
    void awake() override;
    void onDestroy() override;
    void onApplicationFocus(bool focused) override;

private:
    /// Judges the armed reward on a return at game-clock time `now`, then disarms it.
    void judgeReturn(float now);
    void rewardShare(const std::string& shareType, int coins, const char* message, bool restartClock, float now);
    void rewardSubscription();
    static void addCoins(int amount);
    static void toast(const std::string& message);
    static void runCallBack();

    static inline float nativeOutTime = 0.0f;
    static inline int subscriptionCount = 0;
    int whatsAppNCount = 0;
    int whatsAppGCount = 0;
    std::string subject;
    std::string Link;
};
