// Sharing in the window, through SDL's own events: a click on the settings panel's share button
// brings up the share sheet with the message on the clipboard and the game out of focus; the
// sheet's share button 4 seconds later brings the game back, with the coins and the toast.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/sdl_share_sheet.h"
#include "content/promo_names.h"
#include "content/promo_screens.h"
#include "mouse_clicks.h"
#include "engine_api/localization.h"
#include "platform/native_share.h"
#include "social/orbelshare.h"

namespace sdltest {
namespace {

// Records the focus changes the game's components are given.
class FocusProbe final : public engine::Component {
public:
    // Entries are in order of arrival: false when the focus is lost, true when it returns. A
    // length of two therefore also proves that there was one departure and no more.
    std::vector<bool> seen;

protected:
    void onApplicationFocus(bool focused) override { seen.push_back(focused); }
};

class ShareSheetPlay : public MouseGamePictures {
protected:
    // The base fixture provides the world and window used here. The studio object is kept across
    // scene loads, so the share component and the probe pointer stay valid when the game changes
    // scene. The sheet is registered before the input starts, so it can answer the first share.
    void SetUp() override {
        MouseGamePictures::SetUp();
        engine::Object& studio = world().createObject("Studio");
        world().dontDestroyOnLoad(studio);
        studio.addComponent<OrbelShare>();
        probe = &studio.addComponent<FocusProbe>();
        content::buildPromotionCanvas(world());
        sheet = std::make_unique<backends::sdl::SdlShareSheet>(world(), window->id());
        world().provide<engine::NativeShare>(sheet.get());
        useSdlInput();
    }
    // The sheet was built on the base fixture's world and is owned here, so it is let go while
    // that world still exists.
    void TearDown() override {
        sheet.reset();
        MouseGamePictures::TearDown();
    }
    int coins() { return world().service<engine::Localization>()->savedGameData().balance("coins"); }
    // A missing object, or one without a Text, gives an empty string, so a failed lookup shows as
    // a text mismatch and not as a crash.
    std::string textOf(const std::string& name) {
        engine::Object* o = world().find(name);
        auto* t = o ? o->getComponent<engine::ui::Text>() : nullptr;
        return t ? t->text() : "";
    }

    std::unique_ptr<backends::sdl::SdlShareSheet> sheet;
    FocusProbe* probe = nullptr;
};

TEST_F(ShareSheetPlay, AShareFromTheSettingsPanelLeavesTheGameAndComesBackWithTheCoins) {
    ASSERT_TRUE(runUntil([&] { return shown("startpanel"); }, 30));
    clickOn("settings");
    // The condition is never true, so this simply lets one second of game time pass.
    runUntil([] { return false; }, 1.0);
    ASSERT_TRUE(shown("sharegroup"));
    // The button's place is noted before the sheet covers it, so the raw press below can aim at
    // exactly that spot.
    const engine::Vec2 friends = rectOf("sharefriends").center();

    clickOn("sharegroup");
    world().step(kStep);
    ASSERT_TRUE(sheet->sheetOpen());
    EXPECT_TRUE(shown(backends::sdl::SdlShareSheet::kSheet));
    EXPECT_EQ(probe->seen, std::vector<bool>{false}) << "the sheet takes the game's focus";
    const std::string message =
        "Hey! I'm playing this This awesome Game! Try this out \n"
        "https://play.google.com/store/apps/details?id=com.orbel.weighinrun";
    EXPECT_EQ(textOf(backends::sdl::SdlShareSheet::kMessage), message);
    EXPECT_EQ(textOf(backends::sdl::SdlShareSheet::kSubject), "Weigh-In Run");
    // SDL returns a copy that the caller has to release with SDL_free. The null check is needed
    // because a std::string cannot be built from a null pointer.
    char* clip = SDL_GetClipboardText();
    EXPECT_EQ(std::string(clip ? clip : ""), message) << "the message is on the clipboard";
    SDL_free(clip);

    // While the sheet is up the game's buttons are out of reach, and a share asked for anyway
    // brings no second sheet.
    button(true, friends);
    world().step(kStep);
    button(false, friends);
    world().step(kStep);
    EXPECT_EQ(OrbelShare::freeCreditType, "WhatsAppShareG") << "the veil took the click";
    // This skips the covered buttons and asks for a share directly. Had it opened a second sheet,
    // the focus list checked after the return would hold more than one loss.
    OrbelShare::OnShareNative();
    world().step(kStep);
    EXPECT_TRUE(sheet->sheetOpen());

    // The time is kept so that the check below can prove that at least 4 seconds of game time
    // passed with the sheet up, before the return is judged.
    const double opened = world().time().time;
    runUntil([] { return false; }, 4.0);
    picture();
    ASSERT_GE(world().time().time - opened, 4.0);
    clickOn(backends::sdl::SdlShareSheet::kSend);
    world().step(kStep);
    EXPECT_FALSE(sheet->sheetOpen());
    EXPECT_FALSE(shown(backends::sdl::SdlShareSheet::kSheet));
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true})) << "one departure, one return";

    // The same 25 coins are checked in three places: the saved balance, the toast and the panel's
    // label. A reward that was paid but not shown, or shown but not paid, fails.
    EXPECT_EQ(coins(), 25);
    EXPECT_TRUE(OrbelShare::IsWhatAppShared("G"));
    EXPECT_TRUE(shown(content::promo_names::kToastPanel));
    EXPECT_EQ(textOf(content::promo_names::kToastText), "Successfully Rewarded 25 Coins");
    EXPECT_EQ(textOf("coinsbalance"), "25") << "the settings panel's balance";
    picture();
}

TEST_F(ShareSheetPlay, CancelReturnsTooAndTheSheetFollowsTheLanguage) {
    ASSERT_TRUE(runUntil([&] { return shown("startpanel"); }, 30));
    world().service<engine::Localization>()->setLanguage("de");
    OrbelShare::WhatsAppShare("N", nullptr);
    world().step(kStep);
    world().step(kStep);
    ASSERT_TRUE(sheet->sheetOpen());
    engine::Object* send = world().find(backends::sdl::SdlShareSheet::kSend);
    ASSERT_NE(send, nullptr);
    // The caption is looked up once and read again after the language changes. The open sheet
    // therefore has to change this very text from TEILEN to SHARE, not only sheets opened later.
    auto* caption = send->find("Text")->getComponent<engine::ui::Text>();
    EXPECT_EQ(caption->text(), "TEILEN");
    world().service<engine::Localization>()->setLanguage("en");
    EXPECT_EQ(caption->text(), "SHARE");

    runUntil([] { return false; }, 1.0);
    // Cancelling gives the focus back just as sending does. The sheet was up for only about a
    // second, yet the coins are paid, because this is the first share of the run.
    clickOn(backends::sdl::SdlShareSheet::kCancel);
    world().step(kStep);
    EXPECT_FALSE(sheet->sheetOpen());
    EXPECT_EQ(probe->seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(coins(), 200) << "the first share of a run is judged from the start of the run";
}

}  // namespace
}  // namespace sdltest
