// The screens that offer the rewards, in the real game scene: the settings panel's share and
// subscribe buttons with their coin amounts, the balances the callbacks bring up to date, and
// the balance on the level-complete screen.
#include <string>

#include "engine_api/ui.h"
#include "share_world.h"
#include "shell/shell_rules.h"
#include "shell/uimanager.h"

namespace sharetest {
namespace {

// Plays the real game scene through taps on named buttons and reads the result from the text
// objects under UIMANAGER. SetUp stores 7 coins, builds the studio object first so that share
// requests have a component to judge them, and then runs the game until UIMANAGER exists. The
// tests tap, leave and return as the share tests do, then check that panel and stored balance
// agree.
class ShareScreens : public ShareWorld {
protected:
    void SetUp() override {
        open({{"Currency_coins", 7}});
        buildStudio();
        // The scene needs some frames to come up; the 10 s limit turns a scene that never does
        // into a failure instead of an endless loop.
        game.owner().startGame();
        while (UIMANAGER::inst.get() == nullptr && now() < 10) step();
        ASSERT_NE(UIMANAGER::inst.get(), nullptr);
    }
    // Falls back to the root object when the path isn't found, so the test records the failure and
    // goes on without a null reference.
    engine::Object& object(const std::string& path) {
        engine::Object* o = UIMANAGER::inst->object().find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : UIMANAGER::inst->object();
    }
    std::string text(const std::string& path) {
        auto* t = object(path).getComponent<engine::ui::Text>();
        return t ? t->text() : "";
    }
    // The tap is queued by name and delivered when the step polls the input.
    void tap(const std::string& name) {
        input->taps.push_back(name);
        step();
    }
};

TEST_F(ShareScreens, TheSettingsPanelOffersTheRewardsAndFollowsTheBalance) {
    EXPECT_EQ(text("settingspanel/settingscoins/coinsbalance"), "7");
    EXPECT_EQ(text("settingspanel/settingscoins/coinslabel"), "COINS");
    EXPECT_EQ(text("settingspanel/sharegroup/coins"), "+25");
    EXPECT_EQ(text("settingspanel/sharefriends/coins"), "+200");
    EXPECT_EQ(text("settingspanel/subscribe/coins"), "+1000");
    EXPECT_TRUE(object("settingspanel/subscribe").activeSelf()) << "offered while not granted";

    tap("settings");
    tap("sharegroup");
    ASSERT_EQ(lines("share").size(), 1u) << "the sheet opens at the end of the tap's frame";
    leave();
    // More than 3 s after the clock's start, so the first return already pays: 7 + 25 = 32.
    returnAt(now() + 4);
    EXPECT_EQ(toasts().back(), "Successfully Rewarded 25 Coins");
    EXPECT_EQ(text("settingspanel/settingscoins/coinsbalance"), "32") << "the callback updates the panel";

    tap("sharegroup");
    leave();
    returnAt(now() + 4);
    EXPECT_EQ(toasts().back(), "Already Rewarded for sharing");
    EXPECT_EQ(coins(), 32);

    tap("subscribe");
    ASSERT_EQ(lines("url").size(), 1u);
    EXPECT_EQ(lines("url")[0]["url"], OrbelShare::youTubeSubUrl);
    leave();
    returnAt(now() + 5);
    EXPECT_EQ(toasts().back(), "You just rewarded 1,000 coins for subscribing our channel");
    EXPECT_EQ(text("settingspanel/settingscoins/coinsbalance"), "1032");
    EXPECT_FALSE(object("settingspanel/subscribe").activeSelf()) << "no longer offered once granted";

    // The level-complete screen reads the balance when it comes up.
    world().prefs().setInt("Currency_coins", 1500);
    // The text is read without a step, so the balance must be filled in during activation.
    UIMANAGER::inst->levelcomplete->setActive(true);
    EXPECT_EQ(text("levelcomplete/completecoins/coinsbalance"), "1500");
}

TEST_F(ShareScreens, ANewGameSceneOffersNoSubscriptionOnceItWasGranted) {
    // Written directly to the prefs while a scene is already up, so the reload is what has to pick
    // it up.
    world().prefs().setString("IsSubscribeChannel", "true");
    world().loadScene(shell::kGameScene);
    step();
    step();
    ASSERT_NE(UIMANAGER::inst.get(), nullptr);
    EXPECT_FALSE(object("settingspanel/subscribe").activeSelf());
}

}  // namespace
}  // namespace sharetest
