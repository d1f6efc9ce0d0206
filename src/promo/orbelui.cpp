// The promotion screens: toast timing, the set-up of both big-picture panels with their store
// links, the orientation rule for the big picture and the banner memory around overlays.
#include "promo/orbelui.h"

#include <nlohmann/json.hpp>

#include "ads/orbelbridge.h"
#include "engine_api/log.h"
#include "platform/screen.h"
#include "engine_api/trace.h"
#include "engine_api/world.h"
#include "promo/orbel_links.h"
#include "promo/orbelgames.h"
#include "promo/orbelinhouseads.h"

namespace {
constexpr const char* kDeveloperPageKey = "studio.developerPageUrl";

// A reference that yields no object is skipped, so callers may pass panels the scene leaves unset.
void show(const engine::Ref<engine::Object>& object, bool on) {
    if (engine::Object* o = object.get()) o->setActive(on);
}
}  // namespace

// The default is read from a temporary component, so the address is written once, in the member's
// initializer.
nlohmann::json OrbelUI::defaultSettings() { return {{kDeveloperPageKey, OrbelUI{}.urlPlayStoreAccount}}; }

void OrbelUI::awake() {
    instance = this;
    const engine::Settings& settings = world().settings();
    // Without the key the member keeps its initial address.
    if (settings.has(kDeveloperPageKey)) urlPlayStoreAccount = settings.getString(kDeveloperPageKey);
}

void OrbelUI::onDestroy() {
    // The check matters when another OrbelUI has awoken since: `instance` then points to that one
    // and must stay set.
    if (instance.get() == this) instance.reset();
}

void OrbelUI::ShowToastMsg(const std::string& msg) {
    world().trace().emit("toast", {{"text", msg}});
    if (engine::ui::Text* text = textToastMsg.get()) text->setText(msg);
    show(objToastMsg, true);
    // Drops the hide still pending from an earlier toast. With toasts at 0 s and 1.5 s, the first
    // timer would otherwise close the second message at 2 s; now it stays until 3.5 s.
    cancelInvoke(&OrbelUI::DisableToastMessage);
    invoke(&OrbelUI::DisableToastMessage, kToastSeconds);
}

void OrbelUI::DisableToastMessage() { show(objToastMsg, false); }

void OrbelUI::InitializeMGContent() { isInitializeMGContent = true; }

void OrbelUI::SetMoreGames() {
    isInitializeMGContent = true;
    OrbelInHouseAds* ads = OrbelInHouseAds::instance.get();
    if (ads == nullptr) return;
    // Passing false hides both panels on each set-up; ShowBigAd then activates the one it needs.
    SetLinkAndImage(&OrbelUI::bigAdContentL, *ads->bigAdData, false);
    SetLinkAndImage(&OrbelUI::bigAdContentP, *ads->bigAdDataPortrait, false);
}

void OrbelUI::SetLinkAndImage(MoreGamesContent OrbelUI::*toContent, const InHouseAdsData& data, bool enableRect) {
    MoreGamesContent& content = this->*toContent;
    show(content.rect, enableRect);
    if (engine::ui::Image* img = content.img.get()) img->sprite = data.sprite;
    content.appid = data.appId;
    // The action reads the panel's identifier when the tap happens, not when it is set up.
    engine::Ref<OrbelUI> self(this);
    // Captures a reference and a member pointer, not the address of `content`, so a tap finds the
    // panel through the component and does nothing once the reference yields none.
    auto openStorePage = [self, toContent] {
        if (OrbelUI* ui = self.get()) promo::openUrl(OrbelBridge::urlPlayStore + (ui->*toContent).appid);
    };
    engine::ui::Button* pictureButton = content.img ? content.img->getComponent<engine::ui::Button>() : nullptr;
    for (engine::ui::Button* button : {pictureButton, content.btnDownload.get()}) {
        if (button == nullptr) continue;
        // Set-up runs again on every show, so old listeners must go first; after three set-ups one
        // tap would otherwise open the store page three times.
        button->onClick.removeAllListeners();
        button->onClick.addListener(openStorePage);
    }
}

bool OrbelUI::IsPortrait() const { return engine::Screen::of(world()).isPortrait(); }

void OrbelUI::ShowBigAd() {
    // This also hides a picture already open, so the early returns below leave neither panel
    // showing when there is an ads component.
    SetMoreGames();
    OrbelInHouseAds* ads = OrbelInHouseAds::instance.get();
    if (ads == nullptr) return;
    const bool portrait = IsPortrait();
    // Only the picture for the current orientation has to be loaded; a missing one for the other
    // orientation does not stop the show.
    if (!ads->bigAdData->sprite && !portrait) {
        world().log().dev("Big Add Not loaded at Landscape");
        return;
    }
    if (!ads->bigAdDataPortrait->sprite && portrait) {
        world().log().dev("Big Add Not loaded at Portrait");
        return;
    }
    show(bigAdContentP.rect, portrait);
    show(bigAdContentL.rect, !portrait);
    HideBannerForOverlapping();
}

bool OrbelUI::IsBigAdActive() const {
    auto shown = [](const MoreGamesContent& c) { return c.rect && c.rect->activeSelf(); };
    return shown(bigAdContentP) || shown(bigAdContentL);
}

void OrbelUI::ShowExitAd() { SetMoreGames(); }

void OrbelUI::ShowMoreGames() {
    world().log().info(std::string("Screen Orientation ") +
                       engine::orientationName(engine::Screen::of(world()).orientation()));
    SetMoreGames();
    // The studio's page is the picked site's; this component's own setting stands in only when
    // no site fitted the game (or the site names no page).
    const bool fromSite = OrbelGames::sitePicked && !OrbelGames::urlPlayStoreAccount.empty();
    promo::openUrl(fromSite ? OrbelGames::urlPlayStoreAccount : urlPlayStoreAccount);
}

void OrbelUI::ButtonCloseExitPic() { ShowBannerIfWasShowing(); }

void OrbelUI::ButtonCloseMoreGames() { ShowBannerIfWasShowing(); }

void OrbelUI::ButtonCloseBigAd() {
    ShowBannerIfWasShowing();
    show(bigAdContentP.rect, false);
    show(bigAdContentL.rect, false);
}

void OrbelUI::HideBannerForOverlapping() {
    // Read before the hide call, so that the flag holds the visibility the banner had on entry.
    loadBannerOnClose = OrbelBridge::IsBannerVisible();
    OrbelBridge::HideBanner();
}

void OrbelUI::ShowBannerIfWasShowing() {
    if (!loadBannerOnClose) return;
    // Cleared before showing, so a second close call returns early; a banner that was not visible
    // when the overlay opened stays hidden.
    loadBannerOnClose = false;
    OrbelBridge::ShowBanner();
}
