// Layout of the game scene's UI on a canvas 1080 units wide (1920 tall at 9:16, taller on narrower
// screens). Panels are listed back to front; the settings button and panel come last so they stay
// reachable over every screen. The screens of the weigh-in leave the scale's dial and the glass
// display free: the dial fills the top of the screen while the scale weighs, and the camera in
// front of the display shows it between 33% and 58% of the screen's height (its glass, lifted,
// reaches higher), so their texts and buttons sit below it and the dance picture above it.
#include "content/game_ui.h"

#include <functional>
#include <string>

#include "content/builtin_texts.h"
#include "content/character.h"
#include "content/language_flags.h"
#include "content/screen_kit.h"
#include "game/game_rules.h"
#include "engine_api/engine.h"
#include "engine_api/localization.h"
#include "engine_api/ui.h"
#include "shell/imageobserver.h"
#include "shell/language_choice.h"
#include "shell/uimanager.h"
#include "shell/uitextobserver.h"
#include "social/coin_counter.h"
#include "social/orbelshare.h"
#include "social/share_offers.h"

namespace content {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;
using engine::ui::RectLayout;
using engine::ui::TextAnchor;
namespace ui = engine::ui;

RectLayout at(Vec2 anchor, Vec2 position, Vec2 size) { return RectLayout::at(anchor, position, size); }

// A rectangle centred across the screen whose top edge is `offset` units under the point at
// `fraction` of the screen's height.
RectLayout below(float fraction, float offset, Vec2 size) {
    return {{0.5f, fraction}, {0.5f, fraction}, {0.5f, 0}, {0, offset}, size};
}

// Where the glass display's stand ends on the screen, seen from the camera in front of it.
constexpr float kUnderDisplay = 0.6f;

// The settings panel's height, and where a row of it is centred (its distance from the top).
constexpr float kSettingsPanelHeight = 1090;
float settingsRow(float fromTop) { return fromTop / kSettingsPanelHeight; }

// A rectangle spanning a fraction of its parent.
RectLayout span(Vec2 from, Vec2 to) { return {from, to, {0.5f, 0.5f}, {}, {0, 0}}; }

Object& group(engine::World& w, const char* name, Object& parent) {
    return ui::createRect(w, name, parent, RectLayout::stretch()).object();
}

// A button that runs `handler` of a component of the scene (UIMANAGER, the share offers).
template <class T>
ui::Button& button(engine::World& w, const char* name, Object& parent, const RectLayout& l, const std::string& key,
                   Color colour, T& target, void (T::*handler)()) {
    ui::Button& b = captioned(w, name, parent, l, key, colour);
    onClickCall(b, target, handler);
    return b;
}

// A switch of the settings panel: its first child is the "off" picture, then its caption.
Object& settingsSwitch(engine::World& w, const char* name, const char* offName, Object& panel, float y,
                       const char* captionKey, UIMANAGER& target, void (UIMANAGER::*handler)()) {
    ui::Button& b = button(w, name, panel, at({0.5f, y}, {}, {240, 150}), "", {0.3f, 0.75f, 0.4f, 1}, target, handler);
    Object& off = ui::createPanel(w, offName, b.object(), RectLayout::stretch(), {0.85f, 0.1f, 0.1f, 0.75f}).object();
    localLabel(w, "offlabel", off, at({0.5f, 0.8f}, {}, {240, 50}), "settings.off", 34);
    localLabel(w, "Text", b.object(), at({0.5f, 0.5f}, {}, {228, 150}), captionKey, 40, kInk);
    return b.object();
}

// The language choice: the flag of the language in use over its name; a tap moves on to the next.
Object& languageButton(engine::World& w, Object& panel, float y) {
    ui::Button& b = ui::createButton(w, "language", panel, at({0.5f, y}, {}, {240, 150}), "", {0.75f, 0.85f, 1, 1});
    onClickCall(b, b.object().addComponent<LanguageChoice>(), &LanguageChoice::nextlanguage);
    ui::Image& flag = ui::createPanel(w, "flag", b.object(), at({0.5f, 0.36f}, {}, {96, 64}));
    std::vector<std::string> codes{"en"};
    if (auto* loc = w.service<engine::Localization>()) {
        codes.clear();
        for (const engine::Language& l : loc->languages()) codes.push_back(l.code);
    }
    auto& pictures = flag.object().addComponent<ImageObserver>();
    pictures.targetImg = &flag;
    pictures.sourceSprites = languageFlags(codes);
    flag.sprite = pictures.sourceSprites.front();
    localLabel(w, "Text", b.object(), at({0.5f, 0.8f}, {}, {228, 50}), "settings.language", 32, kInk);
    return b.object();
}

// The coin balance: the number, which a CoinCounter keeps up to date, over its caption.
Object& coinBalance(engine::World& w, const char* name, Object& parent, const RectLayout& l) {
    Object& box = ui::createPanel(w, name, parent, l, {0, 0, 0, 0.45f}).object();
    localLabel(w, "coinslabel", box, {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}, "coins.label", 30);
    ui::Text& number = label(w, "coinsbalance", box, {{0, 0}, {1, 0.55f}, {0.5f, 0.5f}, {}, {0, 0}}, "0", 44,
                             {1, 0.85f, 0.2f, 1});
    box.addComponent<CoinCounter>().balanceText = &number;
    return box;
}

// A share offer of the settings panel: the caption and, below it, the coins it pays.
ui::Button& offerButton(engine::World& w, const char* name, Object& panel, float y, const char* captionKey, int coins,
                        ShareOffers& offers, void (ShareOffers::*handler)()) {
    ui::Button& b = button(w, name, panel, at({0.5f, y}, {}, {240, 140}), "", {1, 0.8f, 0.25f, 1}, offers, handler);
    localLabel(w, "Text", b.object(), at({0.5f, 0.32f}, {}, {228, 78}), captionKey, 26, kInk);
    // Appended, not "+" + std::string: GCC 12 warns wrongly (-Wrestrict) about the latter.
    std::string pays = "+";
    pays += std::to_string(coins);
    label(w, "coins", b.object(), at({0.5f, 0.8f}, {}, {228, 40}), pays, 30, kInk);
    return b;
}

void border(engine::World& w, Object& frame, float thickness, Color colour) {
    ui::createPanel(w, "top", frame, {{0, 0}, {1, 0}, {0.5f, 0}, {}, {0, thickness}}, colour);
    ui::createPanel(w, "bottom", frame, {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, thickness}}, colour);
    ui::createPanel(w, "left", frame, {{0, 0}, {0, 1}, {0, 0.5f}, {}, {thickness, 0}}, colour);
    ui::createPanel(w, "right", frame, {{1, 0}, {1, 1}, {1, 0.5f}, {}, {thickness, 0}}, colour);
}

}  // namespace

UIMANAGER& buildGameUi(engine::World& w) {
    ui::Canvas& canvas = ui::createCanvas(w, "Canvas");
    Object& root = canvas.object();
    UIMANAGER& m = root.addComponent<UIMANAGER>();

    // The goal, shown while the camera looks at the scale: under its dial, which the intro shows
    // in the top third of the screen.
    Object& goal = ui::createPanel(w, "weightgoal", root, below(0.42f, 0, {760, 300}), {0, 0, 0, 0.45f}).object();
    localLabel(w, "goaltitle", goal, at({0.5f, 0.25f}, {}, {700, 80}), "goal.title", 56);
    ui::Text& weighttxt = label(w, "weighttxt", goal, at({0.5f, 0.68f}, {}, {700, 160}), "", 130, {1, 0.85f, 0.2f, 1});
    goal.setActive(false);

    // The HUD: the weight bar across the top.
    Object& hud = group(w, "Hud", root);
    localLabel(w, "weightlabel", hud, at({0.5f, 0}, {0, 70}, {600, 60}), "hud.weight", 44);
    ui::Slider& sl = ui::createSlider(w, "sl", hud, at({0.5f, 0}, {0, 140}, {760, 56}), 0, game::kMaxWeight,
                                      {0.15f, 0.15f, 0.2f, 0.8f}, {1, 0.55f, 0.2f, 1});
    label(w, "barmin", hud, at({0.5f, 0}, {-430, 140}, {80, 56}), "0", 36);
    const std::string barMax = std::to_string(static_cast<int>(game::kMaxWeight));
    label(w, "barmax", hud, at({0.5f, 0}, {440, 140}, {100, 56}), barMax, 36);
    hud.setActive(false);

    // Tap anywhere to start.
    Object& start = group(w, "startpanel", root);
    ui::Button& play = button(w, "starttoplay", start, RectLayout::stretch(), "", kClear, m, &UIMANAGER::starttoplay);
    localLabel(w, "taptoplay", play.object(), at({0.5f, 0.72f}, {}, {1000, 140}), "start.tap", 100);
    localLabel(w, "hint", play.object(), at({0.5f, 0.8f}, {}, {1000, 80}), "start.hint", 44);
    start.setActive(false);

    // The verdict banner, low on the screen: over the character's legs, under the dial and the
    // glass display that the weigh-in shows above it.
    Object& cheer =
        ui::createPanel(w, "cheerup", root, at({0.5f, 0.82f}, {}, {940, 220}), {1, 0.8f, 0.2f, 0.92f}).object();
    ui::Text& cheers = label(w, "cheers", cheer, RectLayout::stretch(), "", 96, kInk);
    cheer.setActive(false);

    // The offer after a missed weigh-in, under the glass it offers to fill.
    Object& offer =
        ui::createPanel(w, "spclitem", root, below(kUnderDisplay, 0, {940, 360}), {1, 1, 1, 0.95f}).object();
    localLabel(w, "offertitle", offer, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 15}, {880, 95}}, "offer.title", 76, kInk);
    localLabel(w, "offertext", offer, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 112}, {880, 100}}, "offer.text", 42, kInk);
    button(w, "breakit", offer, {{0.5f, 1}, {0.5f, 1}, {1, 1}, {-5, -20}, {440, 120}}, "offer.accept",
           {0.3f, 0.8f, 0.35f, 1}, m, &UIMANAGER::breakit);
    button(w, "nothanks", offer, {{0.5f, 1}, {0.5f, 1}, {0, 1}, {15, -30}, {380, 100}}, "offer.decline",
           {0.85f, 0.85f, 0.85f, 1}, m, &UIMANAGER::nothanks);
    offer.setActive(false);

    // Level complete: a bright veil that fades to let the dance show, the title and level on a
    // shade that keeps them readable over the bright scene, and the next button, all under the
    // glass display.
    Object& complete =
        ui::createPanel(w, "levelcomplete", root, RectLayout::stretch(), {1, 0.84f, 0.3f, 0.85f}).object();
    Object& shade =
        ui::createPanel(w, "completeshade", complete, below(kUnderDisplay, 0, {1020, 220}), {0, 0, 0, 0.4f}).object();
    localLabel(w, "completetitle", shade, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {1000, 120}}, "complete.title", 92);
    ui::Text& levelno = label(w, "levelno", shade, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 130}, {800, 80}}, "", 62);
    button(w, "NEXT", complete, below(kUnderDisplay, 245, {560, 150}), "complete.next", {0.3f, 0.8f, 0.35f, 1}, m,
           &UIMANAGER::NEXT);
    complete.setActive(false);

    // The picture around the close-up camera's part of the screen, over the glass display.
    Object& picture =
        ui::createRect(w, "rawimage", root, span({0.15f, kDancePictureTop}, {0.85f, kDancePictureBottom})).object();
    border(w, picture, 14, kWhite);
    picture.setActive(false);

    // Level fail.
    Object& fail = ui::createPanel(w, "levelfail", root, RectLayout::stretch(), {0.45f, 0.05f, 0.08f, 0.82f}).object();
    ui::Text& lftext = localLabel(w, "lftext", fail, at({0.5f, 0.4f}, {}, {1000, 160}), "fail.title", 110);
    button(w, "retry", fail, at({0.5f, 0.7f}, {}, {600, 180}), "fail.retry", {1, 0.85f, 0.2f, 1}, m, &UIMANAGER::retry);
    fail.setActive(false);

    // Settings: a button in the corner and a panel that unfolds below it: the two switches, the
    // language, then the coins with the ways to earn them.
    button(w, "settings", root, at({1, 0}, {-40, 40}, {150, 110}), "settings.menu", {1, 1, 1, 0.9f}, m, &UIMANAGER::settings);
    ui::Image& panelImage = ui::createPanel(w, "settingspanel", root,
                                            {{1, 0}, {1, 0}, {1, 0}, {-40, 170}, {300, kSettingsPanelHeight}},
                                            {0.1f, 0.1f, 0.15f, 0.9f});
    Object& panel = panelImage.object();
    Object& sound = settingsSwitch(w, "soundonoff", "soundoff", panel, settingsRow(90), "settings.sound", m,
                                   &UIMANAGER::soundonoff);
    Object& vibration = settingsSwitch(w, "vibrationonof", "vibrationoff", panel, settingsRow(260),
                                       "settings.vibration", m, &UIMANAGER::vibrationonof);
    // After the two switches that open and close with their own animation: it unfolds with the panel.
    languageButton(w, panel, settingsRow(430));
    coinBalance(w, "settingscoins", panel, at({0.5f, settingsRow(570)}, {}, {240, 100}));
    auto& offers = panel.addComponent<ShareOffers>();
    offerButton(w, "sharegroup", panel, settingsRow(700), "share.group", OrbelShare::kGroupShareCoins, offers,
                &ShareOffers::sharegroup);
    offerButton(w, "sharefriends", panel, settingsRow(850), "share.friends", OrbelShare::kShareCoins, offers,
                &ShareOffers::sharefriends);
    offers.subscribeButton = &offerButton(w, "subscribe", panel, settingsRow(1000), "share.subscribe",
                                          OrbelShare::kSubscribeCoins, offers, &ShareOffers::subscribechannel)
                                  .object();
    panel.setLocalScale({1, 0, 1});
    sound.setLocalScale({0, 0, 0});
    vibration.setLocalScale({0, 0, 0});

    // The coins on the level-complete screen, in the corner across from the settings button.
    coinBalance(w, "completecoins", complete, at({0, 0}, {40, 40}, {260, 110}));

    m.startpanel = &start;
    m.Hud = &hud;
    m.levelcomplete = &complete;
    m.levelfail = &fail;
    m.rawimage = &picture;
    m.weightgoal = &goal;
    m.cheerup = &cheer;
    m.spclitem = &offer;
    m.settingspanel = &panel;
    m.soundbutton = &sound;
    m.vibrationbutton = &vibration;
    m.weighttxt = &weighttxt;
    m.levelno = &levelno;
    m.cheers = &cheers;
    m.lftext = &lftext;
    m.sl = &sl;
    return m;
}

}  // namespace content
