// OrbelUI: the studio layer's screens: the toast, the big promotional picture in a portrait and
// a landscape panel, the more-games and exit-ad entry points, and the banner that hides while a
// promotional overlay covers the screen.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_graphics.h"

struct InHouseAdsData;

/// One promotional panel of the scene.
struct MoreGamesContent {
    /// The panel's rectangle object: showing the panel activates it.
    engine::Ref<engine::Object> rect;
    /// The panel's picture; its object also carries a button, so the picture is tappable.
    engine::Ref<engine::ui::Image> img;
    /// Store identifier of the promoted game; set at run time.
    std::string appid;
    /// The panel's download button.
    engine::Ref<engine::ui::Button> btnDownload;
};

/// The promotion screens. OrbelBridge forwards the game's requests here while it exists.
class OrbelUI : public engine::Component {
public:
    /// How long a toast stays, in seconds of game time.
    static constexpr float kToastSeconds = 2.0f;

    /// The one instance; set at creation.
    static inline engine::Ref<OrbelUI> instance{};

    /// The toast's text.
    engine::Ref<engine::ui::Text> textToastMsg;
    /// The toast panel.
    engine::Ref<engine::Object> objToastMsg;
    /// Created empty; no operation uses it.
    std::vector<engine::Ref<engine::Object>> currentListRect;
    /// Set whenever the panels' content is set up; nothing reads it.
    bool isInitializeMGContent = false;
    /// The big picture's portrait panel.
    MoreGamesContent bigAdContentP;
    /// The big picture's landscape panel.
    MoreGamesContent bigAdContentL;
    /// The studio's developer page in the store, opened by ShowMoreGames when no site of
    /// OrbelGames' table fits the game (otherwise the site's page opens); from the setting
    /// "studio.developerPageUrl".
    std::string urlPlayStoreAccount = "https://play.google.com/store/apps/developer?id=Orbel+Games";

    /// The settings keys this component reads, with their defaults.
    static nlohmann::json defaultSettings();

    /// Shows `msg` in the toast for 2 seconds; a new toast restarts the full 2 seconds.
    void ShowToastMsg(const std::string& msg);
    /// Logs the orientation, sets the panels up (hidden) and opens the developer page.
    void ShowMoreGames();
    /// Shows the big picture for the current orientation, hiding a visible banner behind it.
    void ShowBigAd();
    /// True while either big-picture panel is shown.
    bool IsBigAdActive() const;
    /// Sets the panels up (hidden).
    void ShowExitAd();
    /// Close buttons: bring the banner back if an overlay hid it.
    void ButtonCloseExitPic();
    void ButtonCloseMoreGames();
    /// The big picture's close button: the banner back if it was hidden, then both panels hidden.
    void ButtonCloseBigAd();
    /// Shows the banner again if an overlay hid it (also OrbelBridge.HideExitAds).
    void ShowBannerIfWasShowing();

    /// True while an overlay is open that hid a visible banner.
    bool bannerHiddenForOverlay() const { return loadBannerOnClose; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    void DisableToastMessage();
    void SetMoreGames();
    void SetLinkAndImage(MoreGamesContent OrbelUI::*toContent, const InHouseAdsData& data, bool enableRect);
    void InitializeMGContent();
    void HideBannerForOverlapping();
    bool IsPortrait() const;

    bool loadBannerOnClose = false;
};
