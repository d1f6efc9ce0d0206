// The facade's promotion operations: each forwards to the promotion screens and does nothing,
// or answers false, while they do not exist. Also the texture-to-sprite copy for downloads.
#include "ads/orbelbridge.h"

#include "promo/orbelui.h"

namespace {
OrbelUI* ui() { return OrbelUI::instance.get(); }
}  // namespace

void OrbelBridge::ToastMessage(const std::string& message) {
    if (OrbelUI* u = ui()) u->ShowToastMsg(message);
}

void OrbelBridge::ShowMoreGames() {
    if (OrbelUI* u = ui()) u->ShowMoreGames();
}

void OrbelBridge::ShowExitAds() {
    if (OrbelUI* u = ui()) u->ShowExitAd();
}

void OrbelBridge::HideExitAds() {
    if (OrbelUI* u = ui()) u->ShowBannerIfWasShowing();
}

void OrbelBridge::ShowBigAd() {
    if (OrbelUI* u = ui()) u->ShowBigAd();
}

bool OrbelBridge::IsBigAdVisible() {
    OrbelUI* u = ui();
    return u != nullptr && u->IsBigAdActive();
}

std::shared_ptr<engine::Sprite> OrbelBridge::ConvertTextureToSprite(const engine::Texture& texture) {
    // The copy takes the source's pixels over in the form they are held in (the source lets them
    // go, unless it keeps them for a reader of its own): a picture is held once, never twice, not
    // even while it is copied.
    std::shared_ptr<engine::Texture> copy = texture.takeOver();
    if (!copy) return nullptr;
    copy->setName(texture.name());
    // A UI picture is drawn once over its rectangle: its edges must not wrap round.
    copy->setWrap(engine::TextureWrap::Clamp);
    copy->setFilter(engine::TextureFilter::Bilinear);
    return engine::Sprite::whole(std::move(copy));
}
