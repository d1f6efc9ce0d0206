// The screens' rules at every phone shape and in every language, checked on the drawn pictures:
// every text drawn at least 12 sp and inside the screen, no text over another, every control on
// screen, clear of the banner, at least 48 dp each way and apart from its neighbours.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "promo/exit_ad_screen.h"
#include "backends/sdl/text_rasterizer.h"
#include "engine_api/trace.h"
#include "engine_api/ui.h"
#include "engine_api/ui_system.h"
#include "shell/uimanager.h"
#include "weighin_shots.h"

namespace sdltest {
namespace {

using engine::ui::Rect;

struct Shape {
    const char* name;
    int width, height;
};
struct Case {
    Shape shape;
    const char* language;
};

// Wide pictures show the game in its portrait column (bars beside it), whose rules are checked
// as a phone's screen of that column's size.
const Shape kShapes[] = {{"9x16", 540, 960},  {"9x19_5", 540, 1170}, {"9x21", 540, 1260},
                         {"3x4", 720, 960},   {"16x9", 1280, 720},   {"19_5x9", 1560, 720}};
const char* const kLanguages[] = {"en", "es", "fr", "de", "pt-PT", "ru"};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Shape& s : kShapes)
        for (const char* l : kLanguages) out.push_back({s, l});
    return out;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
bool inside(const Rect& r, const Rect& box, float slack = 0.5f) {
    return r.x >= box.x - slack && r.y >= box.y - slack && r.xMax() <= box.xMax() + slack &&
           r.yMax() <= box.yMax() + slack;
}
std::string describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height)) + ")";
}

// A text as the renderer draws it: fitted into its rectangle (smaller until its lines fit),
// placed by its alignment. Its size in pixels and where its letters' picture lands.
struct DrawnText {
    std::string text;
    int pixels = 0;
    Rect ink;
    engine::Color color;
};

DrawnText fitted(backends::sdl::TextRasterizer& r, const engine::ui::UiDrawItem& item) {
    const int wrap = std::max(1, static_cast<int>(std::floor(item.rect.width)));
    const int fit = std::max(1, static_cast<int>(std::ceil(item.rect.height)));
    const int column = static_cast<int>(item.alignment) % 3, row = static_cast<int>(item.alignment) / 3;
    const auto align = column == 0   ? backends::sdl::LineAlign::Left
                       : column == 1 ? backends::sdl::LineAlign::Center
                                     : backends::sdl::LineAlign::Right;
    int size = item.fontSizePixels;
    auto image = r.render(item.text, size, wrap, align);
    while (image && (image->height > fit || image->width > wrap) && size > 1) {
        size = std::min(size - 1, size * 9 / 10);
        image = r.render(item.text, size, wrap, align);
    }
    DrawnText d{item.text, size, {}, item.color};
    if (!image) return d;
    const auto w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    const float x = column == 0 ? item.rect.x : column == 1 ? item.rect.x + (item.rect.width - w) / 2 : item.rect.xMax() - w;
    const float y = row == 0 ? item.rect.y : row == 1 ? item.rect.y + (item.rect.height - h) / 2 : item.rect.yMax() - h;
    // The picture of wrapped lines is as wide as the box; the letters' own extent is narrower.
    int x0 = image->width, x1 = -1, y0 = image->height, y1 = -1;
    for (int py = 0; py < image->height; ++py)
        for (int px = 0; px < image->width; ++px)
            if (image->rgba[(static_cast<std::size_t>(py) * image->width + px) * 4 + 3] > 128) {
                x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
            }
    if (x1 >= x0) d.ink = {std::round(x) + x0, std::round(y) + y0, static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)};
    return d;
}

class ScreenRules : public ::testing::TestWithParam<Case> {
protected:
    ScreenRules() : rasterizer_(app::applicationDefaults()["ui.fontPath"].get<std::string>(), log_) {}

    // The whole picture, which the UI covers.
    Rect screen() const {
        return {0, 0, static_cast<float>(GetParam().shape.width), static_cast<float>(GetParam().shape.height)};
    }
    // Pixels per dp as on a phone 360 dp across its short side, held either way.
    float dp() const { return std::min(screen().width, screen().height) / 360.0f; }

    // The screen's rules on the picture of this moment.
    void expectRules(ShotGame& g, const std::string& moment) {
        SCOPED_TRACE(moment);
        const std::string name = std::string(GetParam().shape.name) + "_" + GetParam().language + "_" + moment;
        const Picture p = g.picture(name);
        const Rect banner = g.shown("test banner") ? g.rectOf("test banner") : Rect{};
        auto* ui = g.world().service<engine::ui::UiSystem>();
        ASSERT_NE(ui, nullptr);

        // Texts: the drawn ones that no later, nearly opaque picture hides.
        // The UI lays out in the game's area: its rectangles are moved onto the picture.
        const std::vector<engine::ui::UiDrawItem> items = ui->drawList();
        std::vector<DrawnText> texts;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            if (item.kind != engine::ui::UiDrawItem::Kind::Text || item.text.empty() || item.color.a < 0.5f) continue;
            if (item.rect.width <= 1 || item.rect.height <= 1) continue;  // a panel folded away
            DrawnText d = fitted(rasterizer_, item);
            bool hidden = false;
            for (std::size_t j = i + 1; j < items.size() && !hidden; ++j)
                hidden = items[j].kind == engine::ui::UiDrawItem::Kind::Image && items[j].color.a > 0.8f &&
                         inside(d.ink, items[j].visible);
            if (hidden) continue;
            EXPECT_GE(static_cast<float>(d.pixels), 12 * dp() - 1) << "\"" << d.text << "\" is drawn too small";
            EXPECT_TRUE(inside(d.ink, screen())) << "\"" << d.text << "\" " << describe(d.ink) << " off the screen";
            EXPECT_TRUE(inside(d.ink, item.rect, 1)) << "\"" << d.text << "\" spills out of its box";
            // The letters are on the picture: some pixels of the text's colour inside its ink.
            const int x0 = std::max(0, static_cast<int>(d.ink.x)), y0 = std::max(0, static_cast<int>(d.ink.y));
            const int x1 = std::min(p.width, static_cast<int>(d.ink.xMax())), y1 = std::min(p.height, static_cast<int>(d.ink.yMax()));
            const engine::Color c = d.color;
            const int letters = p.count(x0, y0, x1, y1, [c](const Pixel& q) { return q.near(c, 60); });
            EXPECT_GT(letters, 0) << "\"" << d.text << "\" does not show";
            texts.push_back(d);
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlaps(texts[i].ink, texts[j].ink))
                    << "\"" << texts[i].text << "\" " << describe(texts[i].ink) << " runs into \"" << texts[j].text
                    << "\" " << describe(texts[j].ink);

        icons_ = 0;
        // Icons: drawn, inside the button (or box) they belong to, clear of every text.
        for (const auto& item : items) {
            if (item.kind != engine::ui::UiDrawItem::Kind::Image || !item.sprite) continue;
            const std::string& what = item.sprite->name();
            if (what.rfind("icon_", 0) != 0 || item.color.a < 0.5f) continue;
            if (item.rect.width <= 1 || item.rect.height <= 1) continue;  // a panel folded away
            const engine::Object* holder = item.object.get();
            ASSERT_NE(holder, nullptr);
            const engine::Object* owner = holder->parent();
            for (const engine::Object* o = owner; o; o = o->parent())
                if (o->getComponent<engine::ui::Button>()) {
                    owner = o;
                    break;
                }
            ASSERT_NE(owner, nullptr);
            const Rect icon = item.rect, box = g.rectOf(owner->name());
            EXPECT_TRUE(inside(icon, box, 1)) << what << " " << describe(icon) << " outside " << owner->name() << " "
                                              << describe(box);
            for (const DrawnText& t : texts)
                EXPECT_FALSE(overlaps(icon, t.ink)) << what << " " << describe(icon) << " over \"" << t.text << "\" "
                                                    << describe(t.ink);
            // Its glyph on the picture: pixels of the icon's own colours (a tinted glyph, or the
            // coin's gold) in a good part of its square.
            const bool coin = what == "icon_coin";
            const engine::Color tint = item.color;
            const int shown = p.count(static_cast<int>(icon.x), static_cast<int>(icon.y), static_cast<int>(icon.xMax()),
                                      static_cast<int>(icon.yMax()), [&](const Pixel& q) {
                                          return coin ? q.r > 190 && q.g > 120 && q.b < 90 : q.near(tint, 50);
                                      });
            EXPECT_GT(shown, icon.width * icon.height * 0.12f) << what << " on " << owner->name() << " does not show";
            ++icons_;
        }

        // Controls of the game's and the promotion's screens that are up now.
        std::vector<std::pair<std::string, Rect>> controls;
        for (engine::Object* o : g.world().allObjects()) {
            if (!o->activeInHierarchy() || !o->getComponent<engine::ui::Button>()) continue;
            const engine::Object* top = o;
            while (top->parent()) top = top->parent();
            if (top->name() != "Canvas" && top->name() != "PromoScreens") continue;
            const Rect r = g.rectOf(o->name());
            if (r.width <= 1 || r.height <= 1) continue;
            if (r.width >= screen().width * 0.9f && r.height >= screen().height * 0.9f) continue;  // tap anywhere
            controls.emplace_back(o->name(), r);
        }
        for (const auto& [control, r] : controls) {
            EXPECT_TRUE(inside(r, screen())) << control << " " << describe(r) << " off the screen";
            EXPECT_FALSE(overlaps(r, banner)) << control << " " << describe(r) << " under the banner " << describe(banner);
            EXPECT_GE(std::min(r.width, r.height), 48 * dp() - 1) << control << " " << describe(r) << " is too small to tap";
        }
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const Rect& a = controls[i].second;
                const Rect& b = controls[j].second;
                const Rect grown{a.x - 4 * dp() + 1, a.y - 4 * dp() + 1, a.width + 8 * dp() - 2, a.height + 8 * dp() - 2};
                EXPECT_FALSE(overlaps(grown, b)) << controls[i].first << " " << describe(a) << " touches "
                                                  << controls[j].first << " " << describe(b);
            }
    }

    // A level at this case's shape and language, played by the autopilot as `autopilot` says.
    ShotRun level(nlohmann::json autopilot) const {
        ShotRun run;
        run.width = GetParam().shape.width;
        run.height = GetParam().shape.height;
        run.language = GetParam().language;
        run.autopilot = std::move(autopilot);
        return run;
    }

    int icons_ = 0;
    engine::Trace trace_;
    engine::Log log_{trace_};
    backends::sdl::TextRasterizer rasterizer_;
};

TEST_P(ScreenRules, EveryScreenReadsAndTapsAtEveryShapeInEveryLanguage) {
    // A missed weigh-in whose offer waits long enough to be looked at, then is declined; the
    // autopilot waits longer than the pictures below take, so that each is of its screen.
    ShotGame g(level({{"aim", "miss"}, {"offer", "decline"}, {"reaction", 3.0}}));

    ASSERT_TRUE(g.runUntil([&] { return g.shown("startpanel"); }, 30));
    g.runFor(0.2);
    expectRules(g, "start");
    UIMANAGER::inst->settings();
    g.runFor(1.0);
    expectRules(g, "settings");
    // Sound, vibration, two shares, the channel, and a coin on each offer and on the balance.
    EXPECT_EQ(icons_, 9) << "icons on the settings panel";
    UIMANAGER::inst->settings();
    g.runFor(0.8);

    ASSERT_TRUE(g.runUntil([&] { return g.shown("Hud"); }, 30));
    g.runFor(1.0);
    expectRules(g, "run");

    ASSERT_TRUE(g.runUntil([&] { return g.shown("cheerup"); }, 60));
    g.runFor(0.5);
    expectRules(g, "weighin");

    ASSERT_TRUE(g.runUntil([&] { return g.shown("spclitem"); }, 60));
    g.runFor(0.5);
    expectRules(g, "offer");

    ASSERT_TRUE(g.runUntil([&] { return g.shown("levelcomplete") && g.shown("rawimage"); }, 30));
    g.runFor(2.2);
    ASSERT_TRUE(g.shown("levelcomplete")) << "the level-complete screen has already been left";
    expectRules(g, "complete");
}

TEST_P(ScreenRules, TheLevelFailScreenReadsAndTapsAtEveryShapeInEveryLanguage) {
    ShotGame g(level({{"aim", "burst"}, {"reaction", 2.0}}));
    ASSERT_TRUE(g.runUntil([&] { return g.shown("levelfail"); }, 90));
    g.runFor(0.5);
    expectRules(g, "fail");
}

// The exit screen over the start panel, then the more-games screen on its own.
TEST_P(ScreenRules, TheExitAndMoreGamesScreensReadAndTapAtEveryShapeInEveryLanguage) {
    ShotGame g(level({{"aim", "miss"}, {"offer", "decline"}, {"reaction", 3.0}}));
    ASSERT_TRUE(g.runUntil([&] { return g.shown("startpanel"); }, 30));
    // The exit screen holds the game clock still: count frames, not game time.
    const auto frames = [&g](int n) {
        for (int i = 0; i < n; ++i) g.world().step(ShotGame::kStep);
    };
    const auto exits = g.world().findObjectsOfType<ExitAdScreen>();
    ASSERT_EQ(exits.size(), 1u);
    ExitAdScreen& exit = *exits.front();
    exit.Open();
    frames(30);
    ASSERT_TRUE(g.shown("exitscreen"));
    expectRules(g, "exit");
    exit.Back();
    exit.MoreGames();
    frames(30);
    ASSERT_FALSE(g.shown("exitscreen"));
    ASSERT_TRUE(g.shown("moregamesscreen"));
    expectRules(g, "moregames");
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenRules, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name = std::string(info.param.shape.name) + "_" + info.param.language;
    std::replace(name.begin(), name.end(), '-', '_');  // "pt-PT": test names take no dash
    return name;
});

}  // namespace
}  // namespace sdltest
