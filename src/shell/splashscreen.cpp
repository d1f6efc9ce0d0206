// SplashScreen's timed routine; every wait is on the game clock.
#include "shell/splashscreen.h"

#include "ads/orbelbridge.h"
#include "engine_api/world.h"
#include "shell/shell_rules.h"

void SplashScreen::start() { startRoutine(StartGame()); }

engine::Routine SplashScreen::StartGame() {
    co_await engine::WaitSeconds(3.0);
    OrbelBridge::ShowBigAd();
    co_await engine::WaitSeconds(0.5);
    // The splash stays for as long as the player keeps the big picture open.
    while (OrbelBridge::IsBigAdVisible()) co_await engine::WaitSeconds(0.01);
    if (OrbelBridge::IsOpenAdAvailable()) OrbelBridge::ShowOpenAd();
    co_await engine::WaitSeconds(0.65);
    world().loadScene(shell::kLoaderScene);
}
