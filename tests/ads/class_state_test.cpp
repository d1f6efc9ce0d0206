// Class-wide state of the ad and promotion classes goes back to its first values when a test
// world is made and after it is gone, so a test never sees what an earlier one left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/gameconstants_harlow.h"
#include "ads/googleadmobcontroller.h"
#include "ads/orbelbridge.h"
#include "promo/orbelsettings.h"
#include "test_world.h"

namespace {

// Every class-wide field the resets cover, changed as a run would change it.
void changeEverything() {
    // The values themselves are arbitrary; each has to differ from the field's first value, or
    // stillChanged() could not notice the change.
    OrbelSettings::basicSettings.adsVisibility = 1;
    OrbelSettings::basicSettings.delayInAds = 40;
    OrbelSettings::dbLink = "http://studio/db/";
    OrbelBridge::urlPlayStore = "market://";
    OrbelBridge::urlAppStore = "store://";
    OrbelBridge::lastAdsShownedTime = 12;
    OrbelBridge::delayInAds = 30;
    OrbelBridge::firstAdCount = 3;
    // A lambda with an empty body still makes the slot test as set, which is what the check on
    // callBack looks at.
    OrbelBridge::callBack = [] {};
    OrbelBridge::bigAdCount = 2;
    GoogleAdMobController::android_Banner_Id = "test-banner";
    GoogleAdMobController::ios_OpenAd_Id = "test-open";
    GameConstants_Harlow::persistentDataPath = "/tmp/somewhere";
}

// What is still changed, by name.
std::vector<std::string> stillChanged() {
    std::vector<std::string> changed;
    // The first argument says whether the field holds its first value; the name is recorded when
    // it does not, so an empty result means a complete reset.
    auto check = [&](bool first, const char* name) {
        if (!first) changed.push_back(name);
    };
    check(OrbelSettings::basicSettings == OrbelBasicGameSettingsData{}, "OrbelSettings::basicSettings");
    check(OrbelSettings::dbLink.empty(), "OrbelSettings::dbLink");
    // The store addresses and unit ids start from the default settings rather than from empty
    // strings, so they are compared with those defaults.
    const nlohmann::json bridge = OrbelBridge::defaultSettings();
    check(OrbelBridge::urlPlayStore == bridge["ads.urlPlayStore"], "OrbelBridge::urlPlayStore");
    check(OrbelBridge::urlAppStore == bridge["ads.urlAppStore"], "OrbelBridge::urlAppStore");
    check(OrbelBridge::lastAdsShownedTime == 0, "OrbelBridge::lastAdsShownedTime");
    check(OrbelBridge::delayInAds == 0, "OrbelBridge::delayInAds");
    check(OrbelBridge::firstAdCount == 0, "OrbelBridge::firstAdCount");
    check(!OrbelBridge::callBack, "OrbelBridge::callBack");
    check(OrbelBridge::bigAdCount == 0, "OrbelBridge::bigAdCount");
    const nlohmann::json units = GoogleAdMobController::defaultSettings();
    check(GoogleAdMobController::android_Banner_Id == units["ads.android.bannerId"], "android_Banner_Id");
    check(GoogleAdMobController::ios_OpenAd_Id == units["ads.ios.openAdId"], "ios_OpenAd_Id");
    check(GameConstants_Harlow::persistentDataPath.empty(), "GameConstants_Harlow::persistentDataPath");
    return changed;
}

TEST(ClassState, ATestWorldStartsFromTheFirstValues) {
    changeEverything();
    // Proves the helper pair before relying on it: thirteen assignments give twelve names, because
    // the two basicSettings members are compared as one record. A new field needs both an
    // assignment and a check, and this number raised.
    ASSERT_EQ(stillChanged().size(), 12u) << "the check misses a change";
    // Constructing the world has to do the reset by itself, since no step runs before the check.
    testworld::TestWorld world(testworld::Setup{});
    EXPECT_EQ(stillChanged(), std::vector<std::string>{});
}

TEST(ClassState, WhatAWorldLeavesIsGoneOnceTheWorldIs) {
    testworld::TestWorld world(testworld::Setup{});
    changeEverything();
    // A step passes with the changes in place, which shows that the reset belongs to the beginning
    // and end of a world and not to its frames.
    world.step();
    EXPECT_FALSE(stillChanged().empty()) << "the fields stay while the world runs";
    world.reset();
    EXPECT_EQ(stillChanged(), std::vector<std::string>{});
}

// Counts up for the life of the process and is not itself reset, so the test compares a difference
// instead of an absolute value.
int extraResets = 0;
void countReset() { ++extraResets; }

TEST(ClassState, EveryRegisteredResetRunsAtEachReset) {
    // Static, so that the registered object outlives the test body and is constructed once even if
    // the test is repeated in the same process.
    static const engine::ClassStateReset registered{&countReset};
    const int before = extraResets;
    engine::ClassStateReset::resetAll();
    engine::ClassStateReset::resetAll();
    EXPECT_EQ(extraResets - before, 2);
}

}  // namespace
