// The facade's promotion-screen operations. They forward to the promotion screens; until the
// screens are part of the build each one behaves as it does without them: nothing, or false.
#include "ads/orbelbridge.h"

void OrbelBridge::ToastMessage(const std::string&) {}

void OrbelBridge::ShowMoreGames() {}

void OrbelBridge::ShowExitAds() {}

void OrbelBridge::HideExitAds() {}

void OrbelBridge::ShowBigAd() {}

bool OrbelBridge::IsBigAdVisible() { return false; }
