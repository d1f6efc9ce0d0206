// CoinCounter: a text that shows the player's coin balance, read when it is shown and again
// whenever a reward changes it.
#pragma once

#include "engine_api/component.h"
#include "engine_api/ref.h"
#include "engine_api/ui_graphics.h"

namespace engine {
class World;
}

/// Shows the balance of "coins" of the saved game data in `balanceText` (a number only).
class CoinCounter : public engine::Component {
public:
    /// The text that shows the number.
    engine::Ref<engine::ui::Text> balanceText;

    /// Reads the balance and shows it.
    void refresh();
    /// Refreshes every counter and share offer of `world`: the reward callbacks' work.
    static void refreshAll(engine::World& world);

protected:
    void onEnable() override { refresh(); }
};
