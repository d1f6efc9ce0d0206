// ShareOffers: the share and subscribe requests, with the callback that refreshes the screens.
#include "social/share_offers.h"

#include "engine_api/world.h"
#include "social/coin_counter.h"
#include "social/orbelshare.h"

namespace {
// The reward callback: whichever world is running when the reward comes refreshes its screens
// (the request may have come from an earlier game scene).
void rewardGranted() {
    if (engine::World* w = engine::World::current()) CoinCounter::refreshAll(*w);
}
}  // namespace

void ShareOffers::sharegroup() { OrbelShare::WhatsAppShare("G", rewardGranted); }

void ShareOffers::sharefriends() { OrbelShare::WhatsAppShare("N", rewardGranted); }

void ShareOffers::subscribechannel() { OrbelShare::OnYoutubeSubscribeBy(rewardGranted); }

void ShareOffers::refresh() {
    engine::Object* button = subscribeButton.get();
    if (button == nullptr) return;
    const bool offered = !OrbelShare::IsSubscribeChannel();
    if (button->activeSelf() != offered) button->setActive(offered);
}
