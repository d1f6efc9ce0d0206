// The back action's path: more-games screen first, then the exit screen, each closed in turn.
#include "promo/exit_ad_screen.h"

#include "ads/orbelbridge.h"
#include "platform/app_lifecycle.h"
#include "engine_api/log.h"
#include "engine_api/world.h"
#include "promo/orbelui.h"

namespace {
// Turns each back press into one step: the first open layer found closes, and with none open the
// exit screen opens.
bool isUp(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }
}  // namespace

void ExitAdScreen::update() {
    if (!world().input().backPressed()) return;
    // Checked from the top layer down: with the list open over the panel, one press closes the
    // list and the next can reach the panel.
    if (isUp(moreGamesScreen)) {
        // Hidden here first, so the list closes even without an OrbelUI instance.
        moreGamesScreen->setActive(false);
        if (OrbelUI* ui = OrbelUI::instance.get()) ui->ButtonCloseMoreGames();
    } else if (OrbelBridge::IsBigAdVisible()) {
        if (OrbelUI* ui = OrbelUI::instance.get()) ui->ButtonCloseBigAd();
    } else if (isUp(panel)) {
        Back();
    } else {
        Open();
    }
}

void ExitAdScreen::Open() {
    if (engine::Object* p = panel.get()) p->setActive(true);
    OrbelBridge::ShowExitAds();
    OrbelBridge::ShowBigAd();
}

void ExitAdScreen::Back() {
    OrbelBridge::HideExitAds();
    if (engine::Object* p = panel.get()) p->setActive(false);
}

void ExitAdScreen::Quit() {
    engine::AppLifecycle* app = world().service<engine::AppLifecycle>();
    // Without the service, quitting is only logged as an error and the screen stays up.
    if (app == nullptr) {
        world().log().error("exit screen: the application cannot be ended from here");
        return;
    }
    world().log().info("exit screen: leaving the game");
    app->requestQuit();
}

void ExitAdScreen::MoreGames() {
    // The panel stays active, so closing the list returns to it.
    if (engine::Object* screen = moreGamesScreen.get()) screen->setActive(true);
}
