// OrbelInHouseAds: downloads the studio's own promotional pictures that the settings record
// names (the big picture in two orientations, a small icon, one icon per more-games entry) and
// keeps each with the store identifier of the game it promotes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/component.h"
#include "engine_api/notification.h"
#include "engine_api/routine.h"
#include "engine_api/settings.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/math.h"
#include "engine_api/texture.h"

/// A downloaded promotional picture and the store identifier of the promoted game.
struct InHouseAdsData {
    /// The picture, ready for the UI; null until a download (or the scene) gives one.
    engine::ui::SpriteHandle sprite;
    /// Store identifier of the promoted game.
    std::string appId;
    /// The entity tag the server gave `sprite` at `etagUrl`; asked about again with it, the
    /// server answers 304 while the picture is unchanged and the sprite is kept.
    std::string etag;
    std::string etagUrl;
};

/// The notification type others may join for the more-games pictures; one text argument.
using InHouseAdsMoregamesReady = engine::Notification;

/// The in-house ads component. Place it on an object kept across scene loads, enabled before the
/// settings fetch ends. The world must provide an engine::HttpClient and engine::PictureDecodes.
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
    /// The setting of the image host's address, with the built-in address.
    static constexpr engine::Setting<const char*> kImageBaseUrlSetting{
        "studio.imageBaseUrl", "http://127.0.0.1:8080/mobilegames/datagames/imgads/"};
    /// Image base address; its path is "/mobilegames/datagames/imgads/". From the setting
    /// kImageBaseUrlSetting when the settings have it.
    std::string imglink = kImageBaseUrlSetting.builtIn;

    // A picture is decoded to no more pixels than the largest panel that shows it uses on this
    // screen: each panel's size in units of the promotion canvas, and the canvas's reference
    // size, which a screen scales by the mean of its two sides (the canvas follows width and
    // height alike). The scene sets them from its layout.
    /// The landscape big picture's panel.
    engine::Vec2 bigAdArea{1344, 756};
    /// The portrait big picture's panel.
    engine::Vec2 bigAdPortraitArea{900, 1600};
    /// A more-games icon; the small icon, shown by no screen, is held at this size too.
    engine::Vec2 iconArea{260, 260};
    /// The promotion canvas's reference size.
    engine::Vec2 canvasReference{1080, 1920};
    /// The most pixels a picture for a panel of `area` canvas units is decoded to.
    engine::PictureFit fitFor(engine::Vec2 area) const;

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
    /// The area of the panel that shows the pictures of `folder`.
    engine::Vec2 areaOf(const std::string& folder) const;

    bool disableAds = false;
    engine::Notification::ListenerId settingsListener_ = 0;
};
