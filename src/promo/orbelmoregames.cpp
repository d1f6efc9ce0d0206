// The more-games list: an icon for every entry with a picture, in the order of the settings.
#include "promo/orbelmoregames.h"

#include "ads/orbelbridge.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_graphics.h"
#include "promo/orbel_links.h"
#include "promo/orbelinhouseads.h"

void OrbelMoreGames::start() {
    // Without the in-house ads component the list stays empty.
    OrbelInHouseAds* ads = OrbelInHouseAds::instance.get();
    if (ads == nullptr) return;
    for (const std::shared_ptr<InHouseAdsData>& entry : ads->moregamesAdData) {
        // The list is built once, so an entry whose picture arrives later gets no icon here.
        if (!entry || !entry->sprite) continue;
        engine::Object* icon = createIcon();
        // A missing prefab or parent would fail every further entry too, so the loop ends.
        if (icon == nullptr) return;
        if (auto* image = icon->getComponentInChildren<engine::ui::Image>(true)) image->sprite = entry->sprite;
        // The address is fixed when the icon is built.
        const std::string url = OrbelBridge::urlPlayStore + entry->appId;
        if (auto* button = icon->getComponentInChildren<engine::ui::Button>(true))
            button->onClick.addListener([url] { promo::openUrl(url); });
    }
}

void OrbelMoreGames::CreateGameIcons(int length) {
    for (int i = 0; i < length; ++i) createIcon();
}

engine::Object* OrbelMoreGames::createIcon() {
    engine::Object* parent = scrollPanelParent.get();
    // Checked before instantiating, so that no icon is left in the world without a parent.
    if (!iconPrefab || parent == nullptr) return nullptr;
    engine::Object& icon = world().instantiate(*iconPrefab);
    icon.setParent(parent, true);
    // Set after the parent, so that whatever scale the move left, the icon ends at 1 relative to
    // the container.
    icon.setLocalScale({1, 1, 1});
    return &icon;
}

void OrbelMoreGames::OpenUrl(const std::string& url) { promo::openUrl(url); }
