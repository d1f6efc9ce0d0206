// Layout of the game scene's UI on a canvas 1080 units wide (1920 tall at 9:16, taller on narrower
// screens). Panels are listed back to front; the settings button and panel come last so they stay
// reachable over every screen. The screens of the weigh-in leave the scale's dial and the glass
// display free: the dial fills the top of the screen while the scale weighs, and the camera in
// front of the display shows it between 33% and 58% of the screen's height (its glass, lifted,
// reaches higher), so their texts and buttons sit below it and the dance picture above it.
//
// Sizes hold for a phone 360 dp wide, where a dp is 3 canvas units: controls are at least 48 dp
// (144 units) in both directions, texts at least 12 sp (36 units), and neighbouring controls keep
// a gap of 8 dp between them. The top-right corner belongs to the MENU button: nothing else is
// laid out there.
#include "content/game_ui.h"

#include <functional>
#include <string>

#include "content/builtin_texts.h"
#include "content/landscape_layout.h"
#include "content/character.h"
#include "content/language_flags.h"
#include "content/screen_kit.h"
#include "content/ui_icons.h"
#include "game/game_rules.h"
#include "engine_api/engine.h"
#include "engine_api/localization.h"
#include "engine_api/ui.h"
#include "shell/goal_display.h"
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

// The smallest text, and the gap between neighbouring controls, in canvas units.
constexpr int kBodyText = 36;
constexpr float kGap = 20;

// The MENU button in the top-right corner, and the settings panel that unfolds under it: two
// columns of rows, each row one tap target tall.
constexpr Vec2 kMenuSize{180, 150};
constexpr float kMenuTop = 40;
constexpr float kEdge = 40;
constexpr float kRowHeight = 144;
constexpr float kSettingsPanelWidth = 1000;
constexpr int kSettingsRows = 5;
constexpr float kSettingsPanelHeight = kGap + kSettingsRows * (kRowHeight + kGap);
constexpr float kColumnWidth = (kSettingsPanelWidth - 3 * kGap) / 2;
constexpr float kWideRowWidth = kSettingsPanelWidth - 2 * kGap;

// A row of the settings panel: `row` from the top, in the left (0) or right (1) column, or across
// both (-1).
RectLayout settingsRow(int row, int column) {
    const float top = kGap + static_cast<float>(row) * (kRowHeight + kGap);
    const float left = column < 0 ? kGap : kGap + static_cast<float>(column) * (kColumnWidth + kGap);
    const float width = column < 0 ? kWideRowWidth : kColumnWidth;
    return {{0, 0}, {0, 0}, {0, 0}, {left, top}, {width, kRowHeight}};
}

// A wide screen: the world's column in canvas units (9:16 of the canvas's 1080 units of height),
// the middle of the area left of it at 16:9, and the panels of the area right of it.
constexpr float kColumnUnits = 1080.0f * 9 / 16;
constexpr float kLeftAreaMiddle = (1920 - kColumnUnits) / 4;
constexpr float kSideEdge = 24;
constexpr float kSidePanelWidth = 620;
constexpr float kSideRowWidth = 580;

// The HUD's weight bar: left of the MENU button, with the goal's marker on it.
constexpr float kBarLeft = 150;
constexpr float kBarWidth = 550;
constexpr float kBarTop = 118;
constexpr float kBarHeight = 56;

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

// An icon of `which`, tinted `tint`. It takes no taps: a tap on it is its button's.
ui::Image& icon(engine::World& w, const char* name, Object& parent, const RectLayout& l, Icon which,
                Color tint = kWhite) {
    ui::Image& i = ui::createPanel(w, name, parent, l, tint);
    i.sprite = iconSprite(which);
    i.raycastTarget = false;
    return i;
}

// Icons on buttons: a square at the left edge, the caption right of it.
constexpr float kIconSide = 96;
constexpr float kIconInset = 22;
constexpr float kBesideIcon = kIconInset + kIconSide + 12;

// A switch of the settings panel: its first child is the "off" picture, then its caption and its
// icon at the left. The caption takes the upper half and the off picture says OFF in the lower
// half, so the two never share a line.
Object& settingsSwitch(engine::World& w, const char* name, const char* offName, Object& panel, const RectLayout& l,
                       const char* captionKey, Icon which, UIMANAGER& target, void (UIMANAGER::*handler)()) {
    ui::Button& b = button(w, name, panel, l, "", {0.3f, 0.75f, 0.4f, 1}, target, handler);
    Object& off = ui::createPanel(w, offName, b.object(), RectLayout::stretch(), {0.85f, 0.1f, 0.1f, 0.75f}).object();
    const RectLayout lower{{0, 0.52f}, {1, 0.95f}, {0, 0.5f}, {kBesideIcon, 0}, {-kBesideIcon - 16, 0}};
    localLabel(w, "offlabel", off, lower, "settings.off", kBodyText + 4);
    const RectLayout upper{{0, 0.06f}, {1, 0.5f}, {0, 0.5f}, {kBesideIcon, 0}, {-kBesideIcon - 16, 0}};
    localLabel(w, "Text", b.object(), upper, captionKey, 44, kInk);
    icon(w, "icon", b.object(), at({0, 0.5f}, {kIconInset, 0}, {kIconSide, kIconSide}), which, kInk);
    return b.object();
}

// The language choice: the flag of the language in use beside its name; a tap moves on to the next.
Object& languageButton(engine::World& w, Object& panel, const RectLayout& l) {
    ui::Button& b = ui::createButton(w, "language", panel, l, "", {0.75f, 0.85f, 1, 1});
    b.object().addComponent<PressedLook>();
    b.object().getComponent<ui::Image>()->cornerRadius = kButtonCorner;
    onClickCall(b, b.object().addComponent<LanguageChoice>(), &LanguageChoice::nextlanguage);
    ui::Image& flag = ui::createPanel(w, "flag", b.object(), at({0, 0.5f}, {20, 0}, {120, 80}));
    std::vector<std::string> codes{"en"};
    if (auto* loc = w.service<engine::Localization>()) {
        codes.clear();
        for (const engine::Language& l : loc->languages()) codes.push_back(l.code);
    }
    auto& pictures = flag.object().addComponent<ImageObserver>();
    pictures.targetImg = &flag;
    pictures.sourceSprites = languageFlags(codes);
    flag.sprite = pictures.sourceSprites.front();
    localLabel(w, "Text", b.object(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {80, 0}, {-180, -20}}, "settings.language",
               kBodyText + 4, kInk);
    return b.object();
}

// The coin balance: its caption over the number, which a CoinCounter keeps up to date.
Object& coinBalance(engine::World& w, const char* name, Object& parent, const RectLayout& l) {
    Object& box = ui::createPanel(w, name, parent, l, {0, 0, 0, 0.45f}).object();
    localLabel(w, "coinslabel", box, span({0.05f, 0.05f}, {0.95f, 0.45f}), "coins.label", kBodyText);
    // The number beside a coin, under the caption.
    icon(w, "coinicon", box, {{0, 0.47f}, {0, 0.95f}, {0, 0.5f}, {16, 0}, {60, 0}}, Icon::Coin);
    ui::Text& number = label(w, "coinsbalance", box, {{0, 0.45f}, {1, 0.95f}, {0, 0.5f}, {84, 0}, {-100, 0}}, "0", 48,
                             {1, 0.85f, 0.2f, 1});
    box.addComponent<CoinCounter>().balanceText = &number;
    return box;
}

// A share offer of the settings panel: its icon and the caption on the left (on one or two
// lines) and the coins it pays, beside a coin, in a box of their own on the right, so a caption
// never runs into its amount.
ui::Button& offerButton(engine::World& w, const char* name, Object& panel, const RectLayout& l, const char* captionKey,
                        Icon which, int coins, ShareOffers& offers, void (ShareOffers::*handler)()) {
    constexpr float kAmountWidth = 280;
    ui::Button& b = button(w, name, panel, l, "", {1, 0.8f, 0.25f, 1}, offers, handler);
    icon(w, "icon", b.object(), at({0, 0.5f}, {kIconInset, 0}, {kIconSide, kIconSide}), which, kInk);
    localLabel(w, "Text", b.object(), {{0, 0}, {1, 1}, {0, 0.5f}, {kBesideIcon, 0}, {-kBesideIcon - kAmountWidth - 40, -20}},
               captionKey, 40, kInk);
    const RectLayout amount{{1, 0}, {1, 1}, {1, 0.5f}, {-16, 0}, {kAmountWidth, -32}};
    ui::Image& box = ui::createPanel(w, "coinsbox", b.object(), amount, {1, 1, 1, 0.55f});
    box.raycastTarget = false;
    icon(w, "coinicon", box.object(), at({0, 0.5f}, {12, 0}, {72, 72}), Icon::Coin);
    // Appended, not "+" + std::string: GCC 12 warns wrongly (-Wrestrict) about the latter.
    std::string pays = "+";
    pays += std::to_string(coins);
    // The amount is the button's own child (the share screens read it there), drawn over the box
    // right of its coin.
    label(w, "coins", b.object(), {{1, 0}, {1, 1}, {1, 0.5f}, {-24, 0}, {kAmountWidth - 100, -32}}, pays, 48, kInk);
    return b;
}

// The goal beside the scale's reading: two halves, each a caption over a weight in kg.
void goalAndReading(engine::World& w, Object& parent, const RectLayout& l, Color caption, Color value) {
    Object& row = ui::createRect(w, "goalreading", parent, l).object();
    localLabel(w, "goalcaption", row, span({0, 0}, {0.5f, 0.46f}), "goal.title", kBodyText, caption);
    ui::Text& goal = label(w, "goalkg", row, span({0, 0.46f}, {0.5f, 1}), "", 52, value);
    localLabel(w, "readingcaption", row, span({0.5f, 0}, {1, 0.46f}), "hud.weight", kBodyText, caption);
    ui::Text& reading = label(w, "readingkg", row, span({0.5f, 0.46f}, {1, 1}), "", 52, value);
    auto& display = row.addComponent<GoalDisplay>();
    display.required = &goal;
    display.reading = &reading;
}

// Wide: the goal and the reading of `row` one over the other, each caption over its weight, as
// a side panel is too narrow for them side by side.
void stackGoalAndReading(LandscapeLayout& wide, Object& row) {
    const char* names[] = {"goalcaption", "goalkg", "readingcaption", "readingkg"};
    const float edges[] = {0, 0.2f, 0.5f, 0.7f, 1};
    for (int i = 0; i < 4; ++i)
        if (Object* o = row.find(names[i])) wide.add(*o, span({0, edges[i]}, {1, edges[i + 1]}));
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
    // On a wide screen the canvas is 1080 units tall and wider than 1920: panels move beside the
    // world's column (607.5 units wide in the middle), clear of the banner under it.
    LandscapeLayout& wide = root.addComponent<LandscapeLayout>();

    // The goal, shown while the camera looks at the scale: under its dial, which the intro shows
    // in the top third of the screen.
    Object& goal = ui::createPanel(w, "weightgoal", root, below(0.42f, 0, {760, 300}), {0, 0, 0, 0.45f}).object();
    localLabel(w, "goaltitle", goal, at({0.5f, 0.25f}, {}, {700, 80}), "goal.title", 56);
    ui::Text& weighttxt = label(w, "weighttxt", goal, at({0.5f, 0.68f}, {}, {700, 160}), "", 130, {1, 0.85f, 0.2f, 1});
    goal.setActive(false);

    // The HUD: the weight bar along the top, left of the MENU button, in scale kilograms (the bar
    // shows TOTALWEIGHT, which the scale reads 20 kg higher), with the goal marked on it.
    Object& hud = group(w, "Hud", root);
    localLabel(w, "weightlabel", hud, at({0, 0}, {kBarLeft, 52}, {kBarWidth, 56}), "hud.weight", 44);
    ui::Slider& sl = ui::createSlider(w, "sl", hud, at({0, 0}, {kBarLeft, kBarTop}, {kBarWidth, kBarHeight}), 0,
                                      game::kMaxWeight, {0.15f, 0.15f, 0.2f, 0.8f}, {1, 0.55f, 0.2f, 1});
    label(w, "barmin", hud, at({0, 0}, {kBarLeft - 110, kBarTop}, {100, kBarHeight}),
          GoalDisplay::kilograms(game::kScaleOffset), kBodyText);
    label(w, "barmax", hud, at({0, 0}, {kBarLeft + kBarWidth + 10, kBarTop}, {130, kBarHeight}),
          GoalDisplay::kilograms(game::kMaxWeight + game::kScaleOffset), kBodyText);
    // The goal: a white tick across the bar and its weight under it.
    Object& marker = ui::createRect(w, "goalmarker", sl.object(), {{0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {10, 28}}).object();
    ui::createPanel(w, "tick", marker, RectLayout::stretch(), kWhite).raycastTarget = false;
    ui::Text& markerText =
        label(w, "goalmarkertext", marker, {{0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {0, 18}, {160, 44}}, "", kBodyText,
              kWhite);
    auto& hudGoal = hud.addComponent<GoalDisplay>();
    hudGoal.marker = &marker;
    hudGoal.required = &markerText;
    hud.setActive(false);

    // Tap anywhere to start.
    Object& start = group(w, "startpanel", root);
    ui::Button& play = button(w, "starttoplay", start, RectLayout::stretch(), "", kClear, m, &UIMANAGER::starttoplay);
    // Counted from the bottom, so that on a short 3:4 screen they stay clear of the MORE GAMES
    // entry and the banner under them.
    ui::Text& tap = localLabel(w, "taptoplay", play.object(),
                               {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -660}, {1000, 140}}, "start.tap", 100);
    ui::Text& hint = localLabel(w, "hint", play.object(), {{0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -550}, {1000, 70}},
                                "start.hint", 44);
    // The goal of the level, under the MENU button's row, while the player decides to start.
    Object& startGoal =
        ui::createPanel(w, "startgoal", play.object(), at({0.5f, 0}, {0, 230}, {760, 190}), {0, 0, 0, 0.45f}).object();
    localLabel(w, "startgoaltitle", startGoal, span({0.05f, 0.05f}, {0.95f, 0.42f}), "goal.title", 48);
    startGoal.getComponent<ui::Image>()->cornerRadius = kButtonCorner;
    auto& startGoalText = label(w, "startgoalkg", startGoal, span({0.05f, 0.42f}, {0.95f, 0.95f}), "", 80,
                                {1, 0.85f, 0.2f, 1});
    startGoal.addComponent<GoalDisplay>().required = &startGoalText;
    // Wide: the goal and the call to start in the left area, above the MORE GAMES entry, so the
    // settings panel can open on the right.
    wide.add(startGoal, {{0, 0}, {0, 0}, {0.5f, 0}, {kLeftAreaMiddle, 140}, {580, 190}});
    wide.add(tap.object(), {{0, 0}, {0, 0}, {0.5f, 0.5f}, {kLeftAreaMiddle, 430}, {600, 140}});
    wide.add(hint.object(), {{0, 0}, {0, 0}, {0.5f, 0.5f}, {kLeftAreaMiddle, 570}, {600, 110}});
    start.setActive(false);

    // The verdict banner, low on the screen: over the character's legs, under the dial and the
    // glass display that the weigh-in shows above it.
    Object& cheer =
        ui::createPanel(w, "cheerup", root, at({0.5f, 0.82f}, {}, {940, 220}), {1, 0.8f, 0.2f, 0.92f}).object();
    cheer.getComponent<ui::Image>()->cornerRadius = kButtonCorner;
    ui::Text& cheers = label(w, "cheers", cheer, RectLayout::stretch(), "", 96, kInk);
    cheer.setActive(false);

    // The offer after a missed weigh-in, under the glass it offers to fill: what was missed (the
    // goal beside the reading), then the two answers side by side with a gap between them.
    // Short enough to end above the banner on a 3:4 screen, where the display ends higher.
    Object& offer =
        ui::createPanel(w, "spclitem", root, below(kUnderDisplay, 0, {1000, 426}), {1, 1, 1, 0.95f}).object();
    ui::Text& offerTitle = localLabel(w, "offertitle", offer, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 8}, {940, 80}},
                                      "offer.title", 64, kInk);
    ui::Text& offerText = localLabel(w, "offertext", offer, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 88}, {940, 60}},
                                     "offer.text", 38, kInk);
    goalAndReading(w, offer, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {900, 104}}, {0.3f, 0.3f, 0.36f, 1}, kInk);
    ui::Button& accept = button(w, "breakit", offer, {{0.5f, 1}, {0.5f, 1}, {1, 1}, {-kGap / 2, -16}, {440, 150}},
                                "offer.accept", {0.3f, 0.8f, 0.35f, 1}, m, &UIMANAGER::breakit);
    ui::Button& decline = button(w, "nothanks", offer, {{0.5f, 1}, {0.5f, 1}, {0, 1}, {kGap / 2, -16}, {400, 150}},
                                 "offer.decline", {0.85f, 0.85f, 0.85f, 1}, m, &UIMANAGER::nothanks);
    // Wide: a narrower panel in the right area, beside the glass it offers to fill, the two
    // answers one over the other.
    wide.add(offer, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-kSideEdge, 60}, {kSidePanelWidth, 790}});
    wide.add(offerTitle.object(), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 8}, {kSideRowWidth, 80}});
    wide.add(offerText.object(), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 88}, {kSideRowWidth, 100}});
    wide.add(*offer.find("goalreading"), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 196}, {kSideRowWidth, 230}});
    stackGoalAndReading(wide, *offer.find("goalreading"));
    wide.add(accept.object(), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -16 - 150 - kGap}, {560, 150}});
    wide.add(decline.object(), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -16}, {560, 150}});
    offer.getComponent<ui::Image>()->cornerRadius = kButtonCorner;
    offer.setActive(false);

    // Level complete: a bright veil that fades to let the dance show, the title and level on a
    // shade that keeps them readable over the bright scene, and the next button, all under the
    // glass display.
    Object& complete =
        ui::createPanel(w, "levelcomplete", root, RectLayout::stretch(), {1, 0.84f, 0.3f, 0.85f}).object();
    // The title, then the level beside the goal and the reading, on one row: short enough that
    // NEXT ends above the banner on a 3:4 screen too.
    Object& shade =
        ui::createPanel(w, "completeshade", complete, below(kUnderDisplay, 0, {1040, 240}), {0, 0, 0, 0.4f}).object();
    ui::Text& completeTitle = localLabel(w, "completetitle", shade,
                                         {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 6}, {1000, 104}}, "complete.title", 84);
    ui::Text& levelno = label(w, "levelno", shade, {{0, 0}, {0, 0}, {0, 0}, {16, 122}, {300, 104}}, "", 56);
    goalAndReading(w, shade, {{0, 0}, {0, 0}, {0, 0}, {332, 116}, {692, 116}}, {0.9f, 0.9f, 0.95f, 1},
                   {1, 0.85f, 0.2f, 1});
    ui::Button& next = button(w, "NEXT", complete, below(kUnderDisplay, 240 + kGap, {560, 150}), "complete.next",
                              {0.3f, 0.8f, 0.35f, 1}, m, &UIMANAGER::NEXT);
    // Wide: the title, the level, the goal and the reading one under the other in the right
    // area, NEXT under them.
    wide.add(shade, {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-kSideEdge, -80}, {kSidePanelWidth, 430}});
    wide.add(completeTitle.object(), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 6}, {kSideRowWidth, 104}});
    wide.add(levelno.object(), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 112}, {kSideRowWidth, 70}});
    wide.add(*shade.find("goalreading"), {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 190}, {kSideRowWidth, 230}});
    stackGoalAndReading(wide, *shade.find("goalreading"));
    wide.add(next.object(), {{1, 0.5f}, {1, 0.5f}, {0.5f, 0}, {-kSideEdge - kSidePanelWidth / 2, 135 + kGap}, {560, 150}});
    complete.setActive(false);

    // The picture around the close-up camera's part of the screen, over the glass display.
    Object& picture =
        ui::createRect(w, "rawimage", root, span({0.15f, kDancePictureTop}, {0.85f, kDancePictureBottom})).object();
    border(w, picture, 14, kWhite);
    // Wide: the close-up camera's part is a share of the world's column, not of the screen.
    wide.add(picture, {{0.5f, kDancePictureTop}, {0.5f, kDancePictureBottom}, {0.5f, 0.5f}, {}, {0.7f * kColumnUnits, 0}});
    picture.setActive(false);

    // Level fail.
    Object& fail = ui::createPanel(w, "levelfail", root, RectLayout::stretch(), {0.45f, 0.05f, 0.08f, 0.82f}).object();
    ui::Text& lftext = localLabel(w, "lftext", fail, at({0.5f, 0.4f}, {}, {1000, 160}), "fail.title", 110);
    button(w, "retry", fail, at({0.5f, 0.7f}, {}, {600, 180}), "fail.retry", {1, 0.85f, 0.2f, 1}, m, &UIMANAGER::retry);
    fail.setActive(false);

    // Settings: a button in the corner and a panel that unfolds below it: the two switches, the
    // language and the coins, then the ways to earn them, one to a row.
    button(w, "settings", root, at({1, 0}, {-kEdge, kMenuTop}, kMenuSize), "settings.menu", {1, 1, 1, 0.9f}, m,
           &UIMANAGER::settings);
    ui::Image& panelImage =
        ui::createPanel(w, "settingspanel", root,
                        {{1, 0}, {1, 0}, {1, 0}, {-kEdge, kMenuTop + kMenuSize.y + kGap},
                         {kSettingsPanelWidth, kSettingsPanelHeight}},
                        {0.1f, 0.1f, 0.15f, 0.92f});
    panelImage.cornerRadius = kButtonCorner;
    Object& panel = panelImage.object();
    // Wide: the panel opens left of the MENU button, from the top, so it ends far above the banner.
    wide.add(panel, {{1, 0}, {1, 0}, {1, 0}, {-kEdge - kMenuSize.x - kGap, kMenuTop},
                     {kSettingsPanelWidth, kSettingsPanelHeight}});
    Object& sound = settingsSwitch(w, "soundonoff", "soundoff", panel, settingsRow(0, 0), "settings.sound",
                                   Icon::Sound, m, &UIMANAGER::soundonoff);
    Object& vibration = settingsSwitch(w, "vibrationonof", "vibrationoff", panel, settingsRow(0, 1),
                                       "settings.vibration", Icon::Vibration, m, &UIMANAGER::vibrationonof);
    // After the two switches that open and close with their own animation: it unfolds with the panel.
    languageButton(w, panel, settingsRow(1, 0));
    coinBalance(w, "settingscoins", panel, settingsRow(1, 1));
    auto& offers = panel.addComponent<ShareOffers>();
    offerButton(w, "sharegroup", panel, settingsRow(2, -1), "share.group", Icon::Share, OrbelShare::kGroupShareCoins, offers,
                &ShareOffers::sharegroup);
    offerButton(w, "sharefriends", panel, settingsRow(3, -1), "share.friends", Icon::Share, OrbelShare::kShareCoins, offers,
                &ShareOffers::sharefriends);
    offers.subscribeButton = &offerButton(w, "subscribe", panel, settingsRow(4, -1), "share.subscribe",
                                          Icon::Channel, OrbelShare::kSubscribeCoins, offers, &ShareOffers::subscribechannel)
                                  .object();
    panel.setLocalScale({1, 0, 1});
    sound.setLocalScale({0, 0, 0});
    vibration.setLocalScale({0, 0, 0});

    // The coins on the level-complete screen, in the corner across from the settings button.
    coinBalance(w, "completecoins", complete, at({0, 0}, {kEdge, kMenuTop}, {260, kMenuSize.y}));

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

std::vector<AspectData> tallScreenPlaces(UIMANAGER& m, Vec2 tallBand, float down) {
    std::vector<AspectData> out;
    for (Object* o : {m.Hud.get(), m.settingspanel.get()})
        if (o) out.push_back({tallBand, o, o->localPosition() + engine::Vec3{0, down, 0}});
    if (Object* coins = m.levelcomplete ? m.levelcomplete->find("completecoins") : nullptr)
        out.push_back({tallBand, coins, coins->localPosition() + engine::Vec3{0, down, 0}});
    return out;
}

}  // namespace content
