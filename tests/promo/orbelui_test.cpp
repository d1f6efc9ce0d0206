// The promotion screens in a headless world: toast timing, the big picture by orientation and
// its store links, the facade without the screens, the more-games list (pictures, taps, drags)
// and the aspect bands.
#include <gtest/gtest.h>

#include "engine_api/camera.h"
#include "engine_api/scenario.h"
#include "engine_api/ui.h"
#include "promo/icon_scroll_list.h"
#include "promo/orbelgames.h"
#include "promo/orbelmoregames.h"
#include "promo/orbelresadjustor.h"
#include "promo_world.h"

namespace promotest {
namespace {

namespace names = content::promo_names;

class PromotionScreens : public PromoWorld {
protected:
    void SetUp() override {
        PromoWorld::SetUp();
        start(json::object(), true, false);
    }
    void pictures(bool landscape, bool portrait) {
        ads().bigAdData->appId = ads().bigAdDataPortrait->appId = "com.orbel.stackrush";
        ads().bigAdData->sprite = landscape ? plainSprite(32, 18) : nullptr;
        ads().bigAdDataPortrait->sprite = portrait ? plainSprite(18, 32) : nullptr;
    }
    std::string toastText() {
        auto* text = object(names::kToastText)->getComponent<engine::ui::Text>();
        return text->text();
    }
};

TEST_F(PromotionScreens, ASecondToastWithinTwoSecondsStaysTwoSecondsFromItsOwnStart) {
    OrbelBridge::ToastMessage("first");
    EXPECT_TRUE(shown(names::kToastPanel));
    runFor(1.0);
    OrbelBridge::ToastMessage("second");
    runFor(1.5);  // 2.5 s after the first, 1.5 s after the second
    EXPECT_TRUE(shown(names::kToastPanel));
    EXPECT_EQ(toastText(), "second");
    runFor(0.55);
    EXPECT_FALSE(shown(names::kToastPanel));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"first", "second"}));
}

// The banner hidden for the big picture comes back when the picture closes, once: the memory of
// it is cleared then, so a banner the game hides afterwards stays hidden through later closes.
TEST_F(PromotionScreens, TheBannerHiddenForTheBigPictureComesBackOnce) {
    pictures(true, true);
    announce(promoRecord("", "", ""));  // advertising allowed: the controller starts
    auto bannerUpWithin = [this](int frames) {
        for (int i = 0; i < frames && !OrbelBridge::IsBannerVisible(); ++i) {
            OrbelBridge::ShowBanner();  // the first asks for one, a later one shows it once loaded
            step();
        }
        return OrbelBridge::IsBannerVisible();
    };
    ASSERT_TRUE(bannerUpWithin(300));
    ui().ShowBigAd();
    EXPECT_TRUE(ui().IsBigAdActive());
    EXPECT_FALSE(OrbelBridge::IsBannerVisible());
    EXPECT_TRUE(ui().bannerHiddenForOverlay());

    // The banner's requests to the ads SDK (hidden, it is destroyed: showing it loads a new one).
    auto bannerRequests = [this] {
        std::size_t n = 0;
        for (const json& l : lines("ads")) n += l.value("call", "") == "LoadBanner" || l.value("call", "") == "ShowBanner";
        return n;
    };
    const std::size_t beforeClose = bannerRequests();
    ui().ButtonCloseBigAd();
    EXPECT_FALSE(ui().bannerHiddenForOverlay()) << "cleared as the banner is asked back";
    EXPECT_EQ(bannerRequests(), beforeClose + 1) << "the close asks for the banner again";
    EXPECT_TRUE(bannerUpWithin(300));

    // The game takes the banner down; closing the exit screen and the list must not bring it back.
    OrbelBridge::HideBanner();
    const std::size_t afterHide = bannerRequests();
    OrbelBridge::HideExitAds();
    ui().ButtonCloseMoreGames();
    ui().ButtonCloseExitPic();
    step(120);
    EXPECT_EQ(bannerRequests(), afterHide);
    EXPECT_FALSE(OrbelBridge::IsBannerVisible());
    EXPECT_FALSE(ui().bannerHiddenForOverlay());
}

TEST_F(PromotionScreens, TheBigPictureFollowsTheOrientationAndNeedsItsPicture) {
    using O = engine::ScreenOrientation;
    struct Case {
        O orientation;
        bool landscapePicture, portraitPicture;
        const char* shownPanel;  // null: nothing shown
    };
    const Case cases[] = {
        {O::Portrait, true, false, nullptr},
        {O::Portrait, false, true, names::kBigAdPortrait},
        {O::Portrait, true, true, names::kBigAdPortrait},
        {O::PortraitUpsideDown, true, false, names::kBigAdLandscape},
        {O::PortraitUpsideDown, false, true, nullptr},
        {O::LandscapeLeft, true, false, names::kBigAdLandscape},
        {O::LandscapeRight, true, true, names::kBigAdLandscape},
        {O::LandscapeLeft, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::orientationName(c.orientation)) + (c.landscapePicture ? " L" : "") +
                     (c.portraitPicture ? " P" : ""));
        headless.owner().screen().turnTo(c.orientation);
        pictures(c.landscapePicture, c.portraitPicture);
        OrbelBridge::ShowBigAd();
        EXPECT_EQ(OrbelBridge::IsBigAdVisible(), c.shownPanel != nullptr);
        for (const char* panel : {names::kBigAdPortrait, names::kBigAdLandscape})
            EXPECT_EQ(shown(panel), c.shownPanel != nullptr && std::string(panel) == c.shownPanel) << panel;
        if (c.shownPanel) {
            tap(names::kCloseBigAd);
            EXPECT_FALSE(OrbelBridge::IsBigAdVisible());
        }
    }
}

TEST_F(PromotionScreens, ThePictureAndTheDownloadButtonOpenTheStorePageOfTheBigAd) {
    pictures(false, true);
    OrbelBridge::ShowBigAd();
    ASSERT_TRUE(shown(names::kBigAdPortrait));
    auto tap = [this](const char* name) {
        auto* button = object(name)->getComponent<engine::ui::Button>();
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->click());
    };
    tap(names::kBigAdPicturePortrait);
    tap(names::kBigAdDownloadPortrait);
    const std::string page = OrbelBridge::urlPlayStore + "com.orbel.stackrush";
    EXPECT_EQ(urlsOpened(), (std::vector<std::string>{page, page}));

    // Set up again for another game: one action per button, with the new identifier.
    ads().bigAdDataPortrait->appId = "com.orbel.colorhop";
    OrbelBridge::ShowBigAd();
    tap(names::kBigAdDownloadPortrait);
    EXPECT_EQ(urlsOpened().size(), 3u);
    EXPECT_EQ(urlsOpened().back(), OrbelBridge::urlPlayStore + "com.orbel.colorhop");
    // Closing restores nothing that was not hidden: no banner was visible.
    EXPECT_FALSE(ui().bannerHiddenForOverlay());
    OrbelBridge::HideExitAds();
    EXPECT_FALSE(ui().bannerHiddenForOverlay());
}

TEST_F(PromotionScreens, WithoutTheScreensTheFacadeDoesNothing) {
    pictures(true, true);
    world().destroyImmediate(ui().object());
    EXPECT_FALSE(OrbelUI::instance);
    OrbelBridge::ToastMessage("dropped");
    OrbelBridge::ShowBigAd();
    OrbelBridge::ShowMoreGames();
    OrbelBridge::ShowExitAds();
    OrbelBridge::HideExitAds();
    EXPECT_FALSE(OrbelBridge::IsBigAdVisible());
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(urlsOpened().empty());
}

// The game scene's promotion screens over a start panel, a menu button and a camera.
class MoreGames : public PromotionScreens {
protected:
    void build() {
        engine::World& w = world();
        engine::ui::Canvas& canvas = engine::ui::createCanvas(w, "Canvas");
        start_ = &engine::ui::createRect(w, "startpanel", canvas.object(), engine::ui::RectLayout::stretch()).object();
        menu_ = &engine::ui::createButton(w, "settings", canvas.object(),
                                          engine::ui::RectLayout::at({1, 0}, {-40, 40}, {150, 110}), "MENU")
                     .object();
        camera_ = &w.createObject("Main Camera");
        camera_->addComponent<engine::Camera>();
        content::buildGamePromotion(w, *start_, *menu_, *camera_);
    }
    void entries(const std::vector<std::pair<std::string, bool>>& list) {
        ads().moregamesAdData.clear();
        for (const auto& [id, picture] : list) {
            auto e = std::make_shared<InHouseAdsData>();
            e->appId = id;
            if (picture) e->sprite = plainSprite(16, 16);
            ads().moregamesAdData.push_back(e);
        }
    }
    std::vector<engine::Object*> icons() {
        engine::Object* row = world().find(names::kMoreGamesContent);
        return row ? row->children() : std::vector<engine::Object*>{};
    }
    void openList() {
        tap(names::kMoreGamesEntry);
        step();
    }
    engine::Object* start_ = nullptr;
    engine::Object* menu_ = nullptr;
    engine::Object* camera_ = nullptr;
};

TEST_F(MoreGames, TheEntryOpensTheDeveloperPageAndAListOfTheGamesWithPictures) {
    build();
    entries({{"com.orbel.a", true}, {"com.orbel.b", false}, {"com.orbel.c", true}});
    openList();
    EXPECT_TRUE(shown(names::kMoreGamesScreen));
    ASSERT_EQ(urlsOpened().size(), 1u);
    EXPECT_EQ(urlsOpened()[0], ui().urlPlayStoreAccount);
    const auto list = icons();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->getComponent<engine::ui::Image>()->sprite, ads().moregamesAdData[0]->sprite);
    EXPECT_EQ(list[1]->getComponent<engine::ui::Image>()->sprite, ads().moregamesAdData[2]->sprite);
    EXPECT_TRUE(list[1]->getComponent<engine::ui::Button>()->click());
    EXPECT_EQ(urlsOpened().back(), OrbelBridge::urlPlayStore + "com.orbel.c");
    // Side by side, left to right.
    const engine::Vec2 screen{540, 960};
    EXPECT_LT(engine::ui::screenRect(*list[0], screen).xMax(), engine::ui::screenRect(*list[1], screen).x);

    // The list is built once: a picture arriving later does not join it.
    ads().moregamesAdData[1]->sprite = plainSprite(16, 16);
    tap(names::kCloseMoreGames);
    EXPECT_FALSE(shown(names::kMoreGamesScreen));
    openList();
    EXPECT_EQ(icons().size(), 2u);
}

// MORE GAMES opens the developer page of the site that fits the game's package, so that a sister
// studio's build sends players to its own page; the screens' own setting stands in only when no
// site fits.
TEST_F(MoreGames, TheEntryOpensThePickedSitesPageOrTheSettingWhenNoSiteFits) {
    const std::string setting = "https://play.google.com/store/apps/developer?id=Set+In+The+Settings";
    struct Case {
        const char* package;
        std::string page;
    };
    for (const Case& c : {Case{"com.orbel.weighinrun", "https://play.google.com/store/apps/dev?id=7305118422640912345"},
                          Case{"com.PixelGrove.jump", "https://play.google.com/store/apps/dev?id=5120938476651234567"},
                          Case{"com.acme.jump", setting}}) {
        SCOPED_TRACE(c.package);
        start({{"app.packageId", c.package}, {"studio.developerPageUrl", setting}}, true, false);
        build();
        world().createObject("Games").addComponent<OrbelGames>(world().settings());
        step();  // its start picks the site
        EXPECT_EQ(OrbelGames::sitePicked, c.page != setting);
        openList();
        EXPECT_EQ(urlsOpened(), std::vector<std::string>{c.page});
    }
}

TEST_F(MoreGames, EntriesWithoutPicturesMakeAnEmptyList) {
    build();
    entries({{"com.orbel.a", false}, {"com.orbel.b", false}});
    openList();
    EXPECT_TRUE(shown(names::kMoreGamesScreen));
    EXPECT_TRUE(icons().empty());
}

TEST_F(MoreGames, ADragThatStartsOnTheListScrollsItOthersDoNot) {
    build();
    entries({{"a", true}, {"b", true}, {"c", true}, {"d", true}, {"e", true}, {"f", true}});
    openList();
    auto* scroll = world().find(names::kMoreGamesList)->getComponent<IconScrollList>();
    ASSERT_NE(scroll, nullptr);
    // Six cells of 260 with gaps of 40 and 40 at both ends in a row 1080 wide: 760 to scroll.
    EXPECT_FLOAT_EQ(scroll->minimumOffset(), -760.0f);
    const double now = world().time().time;
    engine::Scenario s = engine::Scenario::fromJson(json{
        {"drags",
         {{{"at", now + 0.1}, {"duration", 0.5}, {"dx", -150}, {"x", 400}, {"y", 480}},   // on the list
          {{"at", now + 1.0}, {"duration", 0.5}, {"dx", -150}, {"x", 400}, {"y", 800}},   // below it
          {{"at", now + 2.0}, {"duration", 0.5}, {"dx", -900}, {"x", 500}, {"y", 470}}}}}); // past the end
    world().setInputSource(std::make_unique<engine::ScriptedInput>(s));
    const float firstX = engine::ui::screenRect(*icons()[0], {540, 960}).x;
    runFor(0.8);
    // 150 screen pixels are 300 canvas units at this screen's half scale.
    EXPECT_NEAR(scroll->scrollOffset(), -300.0f, 1.0f);
    EXPECT_NEAR(engine::ui::screenRect(*icons()[0], {540, 960}).x, firstX - 150.0f, 1.0f);
    runFor(0.9);
    EXPECT_NEAR(scroll->scrollOffset(), -300.0f, 1.0f);
    runFor(1.0);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), -760.0f);
    // A drag is not a tap: no store page opened by scrolling.
    EXPECT_EQ(urlsOpened().size(), 1u);
}

TEST_F(MoreGames, TheLaterOfTwoMatchingAspectBandsWins) {
    build();
    engine::World& w = world();
    engine::ui::Canvas& canvas = engine::ui::createCanvas(w, "bands");
    engine::Object& a = engine::ui::createRect(w, "a", canvas.object(), engine::ui::RectLayout::stretch()).object();
    engine::Object& b = engine::ui::createRect(w, "b", canvas.object(), engine::ui::RectLayout::stretch()).object();
    a.setActive(false);  // the adjustor runs when first activated
    auto& adjust = a.addComponent<OrbelResAdjustor>();
    adjust.cam = camera_->getComponent<engine::Camera>();
    // The headless screen is 540 × 960: aspect 0.5625.
    adjust.listOfAspectData = {{{0.0f, 1.0f}, &b, {10, 0, 0}},
                               {{0.5625f, 0.5625f}, &b, {20, 0, 0}},
                               {{0.6f, 2.0f}, &b, {30, 0, 0}}};
    step();
    EXPECT_EQ(b.localPosition().x, 0);
    a.setActive(true);
    step();
    EXPECT_EQ(b.localPosition().x, 20);
    // Read once: a later turn of the screen moves nothing.
    headless.owner().screen().turnTo(engine::ScreenOrientation::LandscapeLeft);
    step(3);
    EXPECT_EQ(b.localPosition().x, 20);

    // The game's own bands: the menu button and the entry move on a very tall screen only.
    EXPECT_EQ(menu_->localPosition().y, 40);
}

TEST_F(MoreGames, TheBackActionLeadsThroughTheExitScreen) {
    build();
    pictures(true, true);
    entries({{"com.orbel.a", true}});
    // Back opens the exit screen with the big picture over it; each later back closes the top one.
    back();
    EXPECT_TRUE(shown(names::kExitScreen));
    EXPECT_TRUE(shown(names::kBigAdPortrait));
    back();
    EXPECT_FALSE(OrbelBridge::IsBigAdVisible());
    EXPECT_TRUE(shown(names::kExitScreen));
    tap(names::kExitMoreGames);
    EXPECT_TRUE(shown(names::kMoreGamesScreen));
    EXPECT_EQ(icons().size(), 1u);
    back();
    EXPECT_FALSE(shown(names::kMoreGamesScreen));
    EXPECT_TRUE(shown(names::kExitScreen));
    tap(names::kExitBack);
    EXPECT_FALSE(shown(names::kExitScreen));
    EXPECT_FALSE(headless.owner().quitRequested());

    back();
    tap(names::kCloseBigAd);
    tap(names::kExitQuit);
    EXPECT_TRUE(headless.owner().quitRequested());
}

TEST_F(MoreGames, TheMoreGamesScreenOpensOverTheExitScreenAndTakesTheTaps) {
    build();
    entries({{"com.orbel.a", true}});
    back();
    ASSERT_TRUE(shown(names::kExitScreen));
    // Taps on the screen reach what is drawn on top: the exit screen's button, then the list's.
    tapOnScreen(*world().find(names::kExitMoreGames));
    ASSERT_TRUE(shown(names::kMoreGamesScreen));
    tapOnScreen(*world().find(names::kCloseMoreGames));
    EXPECT_FALSE(shown(names::kMoreGamesScreen)) << "the exit screen lay over the more-games screen";
    EXPECT_TRUE(shown(names::kExitScreen));
}

}  // namespace
}  // namespace promotest
