// The exit screen: the platform's back action opens it with the studio's exit ad (the big
// picture over it), and it offers the more-games list, leaving the game, or going back.
#pragma once

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// On an object that stays active; `panel` is the screen shown and hidden.
class ExitAdScreen : public engine::Component {
public:
    /// The exit screen itself.
    engine::Ref<engine::Object> panel;
    /// The more-games screen it can open; a back action closes it first.
    engine::Ref<engine::Object> moreGamesScreen;

    /// Shows the screen with the exit ad: the promotion panels set up, then the big picture.
    void Open();
    /// Hides the screen; a banner an overlay hid comes back.
    void Back();
    /// Asks the application to end.
    void Quit();
    /// Opens the more-games screen over the exit screen.
    void MoreGames();

protected:
    void update() override;
};
