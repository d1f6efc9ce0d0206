// Layout of the promotion screens on a 1080 × 1920 reference canvas that follows the screen's
// width and height alike, so that a landscape screen gets a 1920 × 1080 area for its panel.
#include "content/promo_screens.h"

#include <memory>

#include "ads/orbelbridge.h"
#include "content/builtin_texts.h"
#include "content/landscape_layout.h"
#include "content/promo_names.h"
#include "content/promo_texts.h"
#include "content/screen_kit.h"
#include "engine_api/camera.h"
#include "engine_api/engine.h"
#include "engine_api/ui.h"
#include "promo/exit_ad_screen.h"
#include "promo/icon_scroll_list.h"
#include "promo/orbelmoregames.h"
#include "promo/orbelresadjustor.h"
#include "promo/orbelui.h"
#include "shell/uitextobserver.h"

namespace content {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::ui::RectLayout;
namespace ui = engine::ui;
namespace names = promo_names;
namespace texts = promo_texts;

constexpr Color kVeil{0.02f, 0.03f, 0.06f, 0.82f};
constexpr Color kGreen{0.3f, 0.8f, 0.35f, 1};
constexpr Color kScreen{0.08f, 0.1f, 0.17f, 1};

// Sorting orders: the game's screens (0), the promotion screens of the game scene, the loader
// (10), the kept promotion canvas, and the simulated ad network's overlay (100) over all.
constexpr int kGamePromotionOrder = 5;
constexpr int kPromotionCanvasOrder = 20;

// Reference size of the big picture's area: the canvas in portrait, turned for landscape.
constexpr Vec2 kPortraitPicture{900, 1600};
constexpr Vec2 kLandscapePicture{1344, 756};

// A big-picture panel: a veil over the screen, the tappable picture, a download button below
// it and a close button in the corner.
MoreGamesContent bigAdPanel(engine::World& w, Object& root, const char* name, const char* picture,
                            const char* download, Vec2 pictureSize, OrbelUI& ui, LandscapeLayout* wide = nullptr) {
    Object& panel = ui::createPanel(w, name, root, RectLayout::stretch(), kVeil).object();
    ui::Image& image = ui::createPanel(w, picture, panel, RectLayout::at({0.5f, 0.5f}, {}, pictureSize), kWhite);
    image.object().addComponent<ui::Button>();
    ui::Button& downloadButton =
        captioned(w, download, panel, RectLayout::at({0.5f, 1}, {0, -24}, {600, 150}), texts::kDownload, kGreen);
    ui::Button& close =
        captioned(w, names::kCloseBigAd, panel, RectLayout::at({1, 0}, {-24, 24}, {150, 150}), texts::kClose,
                         {1, 1, 1, 0.92f});
    onClickCall(close, ui, &OrbelUI::ButtonCloseBigAd);
    // Wide, a tall picture keeps its shape at the screen's height, over the download button.
    if (wide) wide->add(image.object(), RectLayout{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {820 * 9.0f / 16, 820}});
    panel.setActive(false);
    MoreGamesContent content;
    content.rect = &panel;
    content.img = &image;
    content.btnDownload = &downloadButton;
    return content;
}

// One icon of the more-games list: the picture, which is also the button.
std::shared_ptr<engine::Template> gameIconTemplate() {
    auto t = std::make_shared<engine::Template>();
    t->name = names::kGameIcon;
    t->build = [](Object& root) {
        root.addComponent<ui::RectTransform>().setAnchored({0, 0.5f}, {}, {260, 260});
        root.addComponent<ui::Image>();
        root.addComponent<ui::Button>();
    };
    return t;
}

Object& moreGamesScreen(engine::World& w, Object& root, LandscapeLayout& wide) {
    Object& screen = ui::createPanel(w, names::kMoreGamesScreen, root, RectLayout::stretch(), kScreen).object();
    ui::Text& title = localLabel(w, "moregamestitle", screen, RectLayout::at({0.5f, 0.5f}, {0, -384}, {1000, 140}),
                                 texts::kMoreGamesTitle, 96);
    ui::Text& hint = localLabel(w, "moregameshint", screen, RectLayout::at({0.5f, 0.5f}, {0, -230}, {1000, 120}),
                                texts::kMoreGamesHint, 42, {0.8f, 0.85f, 1, 1});
    // The viewport spans the screen so that icons scrolled out of it leave the screen too.
    ui::Image& viewport =
        ui::createPanel(w, names::kMoreGamesList, screen, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {}, {0, 340}},
                        {1, 1, 1, 0.08f});
    Object& row = ui::createRect(w, names::kMoreGamesContent, viewport.object(), RectLayout::stretch()).object();
    auto& scroll = viewport.object().addComponent<IconScrollList>();
    scroll.content = &row;
    auto& list = screen.addComponent<OrbelMoreGames>();
    list.iconPrefab = gameIconTemplate();
    list.scrollPanelParent = &row;
    ui::Button& close = captioned(w, names::kCloseMoreGames, screen,
                                         RectLayout::at({0.5f, 0.5f}, {0, 260}, {520, 150}), texts::kMoreGamesClose, kWhite);
    // Wide (1080 units tall): the title and the hint higher, the close button lower, so that
    // the list between them keeps its height.
    wide.add(title.object(), RectLayout::at({0.5f, 0.1f}, {}, {1000, 140}));
    wide.add(hint.object(), RectLayout::at({0.5f, 0.23f}, {}, {1000, 120}));
    wide.add(close.object(), RectLayout::at({0.5f, 0.82f}, {}, {520, 150}));
    engine::Ref<Object> screenRef(&screen);
    close.onClick.addPersistentListener([screenRef] {
        if (Object* s = screenRef.get()) s->setActive(false);
        if (OrbelUI* u = OrbelUI::instance.get()) u->ButtonCloseMoreGames();
    });
    screen.setActive(false);
    return screen;
}

// Placed from the screen's middle, so that on a short 3:4 screen the buttons keep their gaps and
// end above the MORE GAMES entry of the start panel under it.
Object& exitScreen(engine::World& w, Object& root, ExitAdScreen& exit, LandscapeLayout& wide) {
    Object& screen = ui::createPanel(w, names::kExitScreen, root, RectLayout::stretch(), kScreen).object();
    ui::Text& title =
        localLabel(w, "exittitle", screen, RectLayout::at({0.5f, 0.5f}, {0, -384}, {1000, 140}), texts::kExitTitle, 90);
    auto bind = [&exit](ui::Button& b, void (ExitAdScreen::*handler)()) {
        onClickCall(b, exit, handler);
        return &b.object();
    };
    Object* back = bind(captioned(w, names::kExitBack, screen, RectLayout::at({0.5f, 0.5f}, {0, -100}, {640, 150}),
                                  texts::kExitBack, kGreen),
                        &ExitAdScreen::Back);
    Object* more = bind(captioned(w, names::kExitMoreGames, screen, RectLayout::at({0.5f, 0.5f}, {0, 70}, {640, 150}),
                                  texts::kExitMoreGames, kWhite),
                        &ExitAdScreen::MoreGames);
    Object* quit = bind(captioned(w, names::kExitQuit, screen, RectLayout::at({0.5f, 0.5f}, {0, 240}, {640, 150}),
                                  texts::kExitQuit, {0.95f, 0.45f, 0.4f, 1}),
                        &ExitAdScreen::Quit);
    // Wide (1080 units tall): the same column, spread over more of the height.
    wide.add(title.object(), RectLayout::at({0.5f, 0.2f}, {}, {1000, 140}));
    wide.add(*back, RectLayout::at({0.5f, 0.4f}, {}, {640, 150}));
    wide.add(*more, RectLayout::at({0.5f, 0.58f}, {}, {640, 150}));
    wide.add(*quit, RectLayout::at({0.5f, 0.76f}, {}, {640, 150}));
    screen.setActive(false);
    return screen;
}

}  // namespace

void buildPromotionCanvas(engine::World& w) {
    ui::Canvas& canvas = ui::createCanvas(w, "OrbelUI");
    canvas.sortingOrder = kPromotionCanvasOrder;
    canvas.matchWidthOrHeight = 0.5f;
    Object& root = canvas.object();
    w.dontDestroyOnLoad(root);
    OrbelUI& orbel = root.addComponent<OrbelUI>();
    auto& wide = root.addComponent<LandscapeLayout>();
    orbel.bigAdContentP = bigAdPanel(w, root, names::kBigAdPortrait, names::kBigAdPicturePortrait,
                                     names::kBigAdDownloadPortrait, kPortraitPicture, orbel, &wide);
    orbel.bigAdContentL = bigAdPanel(w, root, names::kBigAdLandscape, names::kBigAdPictureLandscape,
                                     names::kBigAdDownloadLandscape, kLandscapePicture, orbel);

    // The toast, over the panels.
    ui::Image& toast =
        ui::createPanel(w, names::kToastPanel, root, RectLayout::at({0.5f, 0.82f}, {}, {960, 190}), {0.1f, 0.1f, 0.12f, 0.9f});
    toast.raycastTarget = false;  // a message, not a control: taps pass through it
    ui::Text& text = label(w, names::kToastText, toast.object(), RectLayout::stretch(), "", 46);
    toast.object().setActive(false);
    orbel.objToastMsg = &toast.object();
    orbel.textToastMsg = &text;
}

void buildGamePromotion(engine::World& w, Object& startPanel, Object& menuButton, Object& camera,
                        const std::vector<AspectData>& alsoTall) {
    ui::Canvas& canvas = ui::createCanvas(w, "PromoScreens");
    canvas.sortingOrder = kGamePromotionOrder;
    Object& root = canvas.object();
    // Children are drawn in the order they were made: the exit screen first, so that the
    // more-games screen it opens comes over it.
    auto& exit = root.addComponent<ExitAdScreen>();
    auto& wide = root.addComponent<LandscapeLayout>();
    exit.panel = &exitScreen(w, root, exit, wide);
    Object& moreGames = moreGamesScreen(w, root, wide);
    exit.moreGamesScreen = &moreGames;

    // The entry on the start screen, above the banner's strip.
    ui::Button& entry = captioned(w, names::kMoreGamesEntry, startPanel,
                                         RectLayout::at({0, 1}, {40, -190}, {380, 150}), texts::kMoreGamesEntry,
                                         {1, 1, 1, 0.92f});
    engine::Ref<Object> screenRef(&moreGames);
    entry.onClick.addPersistentListener([screenRef] {
        OrbelBridge::ShowMoreGames();
        if (Object* s = screenRef.get()) s->setActive(true);
    });

    // Very tall screens keep the corner menu clear of a notch and lift the entry further above
    // the banner; wide screens put the entry beside the banner's centred strip.
    auto& adjust = root.addComponent<OrbelResAdjustor>();
    adjust.cam = camera.getComponent<engine::Camera>();
    adjust.listOfAspectData = {
        {kTallScreens, &menuButton, menuButton.localPosition() + engine::Vec3{0, kTallScreenDrop, 0}},
        {kTallScreens, &entry.object(), {40, -320, 0}},
        {{1.3f, 100.0f}, &entry.object(), {40, -40, 0}},
    };
    adjust.listOfAspectData.insert(adjust.listOfAspectData.end(), alsoTall.begin(), alsoTall.end());
}

}  // namespace content
