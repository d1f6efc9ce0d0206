// CoinCounter: the coin balance as a number, and the refresh the reward callbacks run.
#include "social/coin_counter.h"

#include <string>

#include "engine_api/localization.h"
#include "engine_api/world.h"
#include "social/orbelshare.h"
#include "social/share_offers.h"

void CoinCounter::refresh() {
    engine::ui::Text* text = balanceText.get();
    engine::Localization* loc = world().service<engine::Localization>();
    if (text == nullptr || loc == nullptr) return;
    text->setText(std::to_string(loc->savedGameData().balance(OrbelShare::kCoins)));
}

void CoinCounter::refreshAll(engine::World& world) {
    for (CoinCounter* c : world.findObjectsOfType<CoinCounter>()) c->refresh();
    for (ShareOffers* o : world.findObjectsOfType<ShareOffers>()) o->refresh();
}
