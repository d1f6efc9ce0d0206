// OrbelInHouseAds: downloads the studio's own promotional pictures that the settings record
// names (the big picture in two orientations, a small icon, one icon per more-games entry) and
// keeps each with the store identifier of the game it promotes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_api/component.h"
#include "engine_api/notification.h"
#include "engine_api/routine.h"
#include "engine_api/ui_graphics.h"

/// A downloaded promotional picture and the store identifier of the promoted game.
struct InHouseAdsData {
    /// The picture, ready for the UI; null until a download (or the scene) gives one.
    engine::ui::SpriteHandle sprite;
    /// Store identifier of the promoted game.
    std::string appId;
};

/// The notification type others may join for the more-games pictures; one text argument.
using InHouseAdsMoregamesReady = engine::Notification;

/// The in-house ads component. Place it on an object kept across scene loads, enabled before the
/// settings fetch ends. The world must provide an engine::HttpClient and an engine::ImageDecoder.
class OrbelInHouseAds : public engine::Component {
public:
    /// The one instance; set at creation. The promotion screens read the pictures through it.
    static inline engine::Ref<OrbelInHouseAds> instance{};
    /// Joinable by others; nothing in the game raises it.
    static inline InHouseAdsMoregamesReady InHouseAdsMoregamesReadyNotifies{};

    // The records are shared with the downloads that fill them: a download still running when a
    // later settings outcome rebuilds the list completes into its own (dropped) entry.
    /// Big picture, landscape version.
    std::shared_ptr<InHouseAdsData> bigAdData = std::make_shared<InHouseAdsData>();
    /// Small icon; downloaded and held, shown by no screen.
    std::shared_ptr<InHouseAdsData> smallAdData = std::make_shared<InHouseAdsData>();
    /// Big picture, portrait version.
    std::shared_ptr<InHouseAdsData> bigAdDataPortrait = std::make_shared<InHouseAdsData>();
    /// The more-games entries, in the order of the settings text; empty until StartAds.
    std::vector<std::shared_ptr<InHouseAdsData>> moregamesAdData;
    /// Image base address; its path is "/mobilegames/datagames/imgads/". From the setting
    /// "studio.imageBaseUrl" when the settings have it.
    std::string imglink = "http://127.0.0.1:8080/mobilegames/datagames/imgads/";

    /// The settings keys this component reads, with their defaults.
    static nlohmann::json defaultSettings();

    /// The settings listener: applies the on/off rule to the record in force and, when ads are
    /// allowed, downloads every picture again.
    void ServerCallBack(const std::string& msg);
    /// Starts one download of `imglink` + `folder` + "/" + `id` + ".jpg" into `data`. With a
    /// `methodCall`, a failure toasts "Image not found for \n" + id and clears the picture, and
    /// the call follows either outcome.
    void LoadImage(std::shared_ptr<InHouseAdsData> data, const std::string& folder, const std::string& id,
                   std::function<void()> methodCall);

    /// True after a settings outcome that turned advertising off.
    bool adsDisabled() const { return disableAds; }
    /// The address of one picture; the identifier is percent-encoded so that it can neither
    /// leave its folder nor add a query.
    std::string pictureAddress(const std::string& folder, const std::string& id) const;

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void StartAds();
    engine::Routine LoadPic(std::shared_ptr<InHouseAdsData> data, std::string folder, std::string id,
                            std::function<void()> methodCall);
    /// The downloaded bytes as a display picture, or null with the reason in `why`.
    engine::ui::SpriteHandle pictureFrom(const std::string& url, std::span<const std::uint8_t> bytes, std::string& why);

    bool disableAds = false;
    engine::Notification::ListenerId settingsListener_ = 0;
};
