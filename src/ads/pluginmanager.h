// PluginManager: the persistent request front the screens call for interstitials and rewarded
// ads; it passes them on to the game's ad hub.
#pragma once

#include "ads/placement.h"
#include "engine_api/component.h"
#include "engine_api/ref.h"

/// The one request front, kept across scene loads; a later copy removes itself.
class PluginManager : public engine::Component {
public:
    static inline engine::Ref<PluginManager> Instance;

    bool isInterstitialRequest = false;  ///< set when play starts; read by nothing
    bool isRewardedRequest = false;      ///< set when play starts; read by nothing

    void RequestInterstitial();
    void RequestRewardedVideo();
    /// The hub's interstitial request (subject to the facade's delay).
    void ShowInterstitial();
    /// The hub's rewarded request for `placement`.
    void ShowRewardedVideo(Placement placement);

protected:
    void awake() override;
};
