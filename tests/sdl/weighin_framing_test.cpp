// The moments the level is built around, as the player sees them, with the lightest and the
// heaviest body the first level allows, on portrait screens from 9:16 to 9:21 and at 3:4: the
// intro shows the dial above the goal's panel; while the scale weighs, the dial with its
// numbers, the needle and the goal marker and the glass display with its percentage are drawn
// where the level puts them, whole, in front of whatever the character does and clear of the
// verdict banner; the camera in front of the display shows it and the character whole, the
// offer under it; the level-complete screen's texts and buttons leave the display and the dance
// picture free; and the level-fail screen's title and button stay clear of the menu and the ad.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_rules.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "weighin_shots.h"

namespace sdltest {
namespace {

using engine::ui::Rect;

struct Framing {
    const char* name;
    int offset;  // kg off the goal the autopilot aims at: far below for the lightest body, far above for the heaviest
    float weight;  // the TOTALWEIGHT that reaches
    int width, height;
    const char* language;
    // Glass steps taken and special foods unlocked before the level: the glass may stand lifted
    // from the start, and past the last special food the display holds the cash prize.
    int steps = 0, unlocked = 0;
};

std::ostream& operator<<(std::ostream& os, const Framing& f) { return os << f.name; }

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
bool inside(const Rect& r, const Rect& outer) {
    return r.x >= outer.x && r.y >= outer.y && r.xMax() <= outer.xMax() && r.yMax() <= outer.yMax();
}
Rect join(const Rect& a, const Rect& b) {
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.xMax(), b.xMax()) - x, std::max(a.yMax(), b.yMax()) - y};
}
std::string describe(const Rect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f,%.0f %.0fx%.0f)", r.x, r.y, r.width, r.height);
    return buf;
}

int count(const Picture& p, const Rect& r, const std::function<bool(const Pixel&)>& test) {
    return p.count(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.xMax() + 0.5f),
                   static_cast<int>(r.yMax() + 0.5f), test);
}
float area(const Rect& r) { return r.width * r.height; }

// The colours of the scale and the display as lit in the scene.
bool dialFace(const Pixel& q) { return q.r > 170 && q.g > 170 && q.b > 160 && std::abs(q.r - q.b) < 40; }
bool ink(const Pixel& q) { return q.r < 110 && q.g < 110 && q.b < 120; }
bool needleRed(const Pixel& q) { return reddish(q); }
bool markerGreen(const Pixel& q) { return q.g > 90 && q.g > q.r * 2 && q.g > q.b * 3 / 2; }
bool white(const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; }
bool nextGreen(const Pixel& q) { return q.near({0.3f, 0.8f, 0.35f, 1}, 24); }

// Pixels that differ between two pictures of the same moment, inside `r`.
int changed(const Picture& a, const Picture& b, const Rect& r) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(a.height, static_cast<int>(r.yMax() + 0.5f)); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(a.width, static_cast<int>(r.xMax() + 0.5f)); ++x) {
            const Pixel p = a.at(x, y), q = b.at(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
        }
    return n;
}

class WeighInFraming : public ::testing::TestWithParam<Framing> {
protected:
    engine::Object& object(ShotGame& g, const std::string& name) {
        engine::Object* o = g.world().find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? *o : *g.world().find("weightmachine");
    }
    // The display: its stand with the percentage and the glass wherever it stands now.
    Rect displayRect(ShotGame& g) {
        return join(g.cylinderRect(object(g, "pedestal")), g.cylinderRect(object(g, "glassmesh")));
    }
    // The stand and the food on it, without the glass lifted over them.
    Rect standAndFood(ShotGame& g) {
        Rect r = g.cylinderRect(object(g, "pedestal"));
        if (Mainmanager* m = Mainmanager::inst.get(); m && m->SF) {
            const engine::Vec3 c = m->SF->position();
            r = join(r, g.rectAround({c + engine::Vec3{-0.15f, -0.15f, 0}, c + engine::Vec3{0.15f, 0.15f, 0}}));
        }
        return r;
    }
    Rect percentageRect(ShotGame& g) {
        engine::Object& tt = object(g, "tt");
        const auto* text = tt.getComponent<engine::ui::Text3D>();
        return text ? g.textRect(tt, *text, text->text().size()) : Rect{};
    }
    Rect screen() const { return {0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)}; }
    // The screens over the scene that could hide what the weigh-in shows.
    std::vector<std::pair<std::string, Rect>> overlays(ShotGame& g) {
        std::vector<std::pair<std::string, Rect>> out;
        for (const char* name : {"cheerup", "settings", "test banner"})
            if (g.shown(name)) out.emplace_back(name, g.rectOf(name));
        return out;
    }
};

TEST_P(WeighInFraming, TheDialAndTheDisplayShowWholeAndTheEndScreensLeaveThemFree) {
    const Framing& f = GetParam();
    ShotRun run;
    run.width = f.width;
    run.height = f.height;
    run.language = f.language;
    run.prefs = {{"SF", f.steps}, {"SFUNLOCKED", f.unlocked}};
    run.autopilot = {{"offset", f.offset}, {"offer", "decline"}, {"reaction", 3}};
    ShotGame g(run);
    const std::string name = f.name;

    // The intro looks at the scale, whose needle shows the goal, with the goal's panel under it.
    ASSERT_TRUE(g.runUntil([&] { return g.shown("weightgoal"); }, 30)) << "no intro";
    g.runFor(1.5);
    {
        SCOPED_TRACE("intro");
        const Picture p = g.picture(name + "-intro");
        const Rect dial = g.meshRect(object(g, "dialface")), needle = g.meshRect(object(g, "needle"));
        EXPECT_TRUE(inside(dial, screen())) << describe(dial);
        for (const char* overlay : {"weightgoal", "settings"})
            EXPECT_FALSE(overlaps(dial, g.rectOf(overlay))) << overlay << " over the dial " << describe(dial);
        EXPECT_GT(count(p, needle, needleRed), area(needle) * 0.3f) << "the needle at the goal " << describe(needle);
    }

    // While the scale weighs: the verdict is up and the needle stands at the reading.
    ASSERT_TRUE(g.runUntil([&] { return g.shown("cheerup"); }, 120)) << "no weigh-in";
    g.runFor(0.3);
    ASSERT_NE(GAMEMANAGER::inst.get(), nullptr);
    ASSERT_FLOAT_EQ(GAMEMANAGER::inst->TOTALWEIGHT, f.weight) << "the body the level allows at this end";
    {
        SCOPED_TRACE("weighing");
        g.picture(name + "-weighing");
        const Picture p = g.still();
        const Picture without = g.withoutCharacter();
        const Rect dial = g.meshRect(object(g, "dialface"));
        const Rect needle = g.meshRect(object(g, "needle"));
        const Rect marker = g.meshRect(object(g, "goalmark"));
        const Rect display = displayRect(g);
        const Rect percentage = percentageRect(g);
        for (const auto& [what, r] : {std::pair{"dial", dial}, {"display", display}, {"percentage", percentage}}) {
            EXPECT_GT(area(r), 100) << what;
            EXPECT_TRUE(inside(r, screen())) << what << " " << describe(r) << " is not all on screen";
            for (const auto& [overlay, o] : overlays(g))
                EXPECT_FALSE(overlaps(r, o)) << overlay << " " << describe(o) << " covers the " << what << " " << describe(r);
            EXPECT_EQ(changed(p, without, r), 0) << "the character covers the " << what << " " << describe(r);
        }
        EXPECT_TRUE(inside(needle, dial) && inside(marker, dial)) << "needle and marker on the dial";
        EXPECT_GT(count(p, dial, dialFace), area(dial) * 0.45f) << "the dial's face " << describe(dial);
        EXPECT_GT(count(p, needle, needleRed), area(needle) * 0.4f) << "the needle " << describe(needle);
        EXPECT_GT(count(p, marker, markerGreen), area(marker) * 0.4f) << "the goal marker " << describe(marker);
        int numbers = 0;
        for (engine::Object* mark : object(g, "dial").children()) {
            const auto* text = mark->getComponent<engine::ui::Text3D>();
            if (!text || mark->name() != "dialmark") continue;
            ++numbers;
            const Rect r = g.textRect(*mark, *text, text->text().size());
            EXPECT_TRUE(inside(r, dial)) << text->text() << " on the dial";
            EXPECT_GT(count(p, r, ink), area(r) * 0.1f) << "the number " << text->text() << " " << describe(r);
            EXPECT_GT(count(p, r, dialFace), area(r) * 0.3f) << "the number " << text->text() << " on the dial's face";
        }
        EXPECT_EQ(numbers, 5) << "0, 40, 80, 120 and 160";
        EXPECT_GT(count(p, percentage, white), area(percentage) * 0.08f) << "the percentage " << describe(percentage);
        if (std::getenv("WEIGHIN_TEST_PICTURES"))
            std::printf("%s weighing: dial %s needle %s marker %s display %s percentage %s banner %s\n", f.name,
                        describe(dial).c_str(), describe(needle).c_str(), describe(marker).c_str(),
                        describe(display).c_str(), describe(percentage).c_str(), describe(g.rectOf("cheerup")).c_str());
    }

    // In front of the display, once the banner is gone: the display and the character whole on
    // the screen, the offer (after a missed weigh-in) under the display.
    ASSERT_TRUE(g.runUntil([&] { return !g.shown("cheerup"); }, 10));
    g.runFor(0.3);
    {
        SCOPED_TRACE("in front of the display");
        g.picture(name + "-display");
        const Picture p = g.still();
        const Rect display = displayRect(g), percentage = percentageRect(g);
        EXPECT_TRUE(inside(display, screen())) << describe(display);
        const Rect character = g.characterRect();
        EXPECT_GT(area(character), 100);
        EXPECT_TRUE(inside(character, screen())) << "the character " << describe(character);
        EXPECT_GT(count(p, percentage, white), area(percentage) * 0.08f) << "the percentage " << describe(percentage);
        EXPECT_EQ(changed(p, g.withoutCharacter(), display), 0) << "the character stands in front of the display";
        if (g.shown("spclitem")) {
            EXPECT_FALSE(overlaps(g.rectOf("spclitem"), display)) << "the offer covers the display";
            EXPECT_TRUE(inside(g.rectOf("spclitem"), screen()));
        }
        for (const auto& [overlay, o] : overlays(g)) EXPECT_FALSE(overlaps(display, o)) << overlay;
    }

    // The level-complete screen, once its veil has faded and the dance shows.
    ASSERT_TRUE(g.runUntil([&] { return g.shown("levelcomplete") && g.shown("rawimage"); }, 30));
    g.runFor(2.2);
    {
        SCOPED_TRACE("level complete");
        g.picture(name + "-complete");
        const Picture p = g.still();
        const Rect display = displayRect(g), stand = standAndFood(g), dance = g.rectOf("rawimage");
        const Rect percentage = percentageRect(g);
        EXPECT_TRUE(inside(display, screen())) << "the display " << describe(display);
        EXPECT_TRUE(inside(g.characterRect(), screen())) << "the character " << describe(g.characterRect());
        EXPECT_GT(stand.center().y, f.height * 0.3f);
        EXPECT_LT(stand.center().y, f.height * 0.6f);
        EXPECT_FALSE(overlaps(dance, stand)) << "the dance picture " << describe(dance) << " over the display " << describe(stand);
        for (const char* item : {"completeshade", "completetitle", "levelno", "NEXT"}) {
            const Rect r = g.rectOf(item);
            EXPECT_TRUE(inside(r, screen())) << item;
            EXPECT_FALSE(overlaps(r, display)) << item << " " << describe(r) << " over the display " << describe(display);
            EXPECT_FALSE(overlaps(r, dance)) << item << " " << describe(r) << " over the dance picture";
            for (const auto& [overlay, o] : overlays(g))
                EXPECT_FALSE(overlaps(r, o)) << overlay << " " << describe(o) << " over " << item;
        }
        EXPECT_GT(count(p, percentage, white), area(percentage) * 0.08f) << "the percentage " << describe(percentage);
        const Rect title = g.rectOf("completetitle");
        EXPECT_GT(count(p, title, white), area(title) * 0.05f) << "the title's letters";
        EXPECT_LT(count(p, title, white), area(title) * 0.6f) << "letters on the shade, not a white box";
        const Rect next = g.rectOf("NEXT");
        EXPECT_GT(count(p, next, nextGreen), area(next) * 0.6f) << "NEXT";
        if (std::getenv("WEIGHIN_TEST_PICTURES"))
            std::printf("%s complete: display %s stand %s dance %s title %s next %s\n", f.name, describe(display).c_str(),
                        describe(stand).c_str(), describe(dance).c_str(), describe(title).c_str(), describe(next).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WeighInFraming,
    testing::Values(Framing{"lightest_9x16", -200, 0, 540, 960, "en"}, Framing{"heaviest_9x16", 200, 140, 540, 960, "en"},
                    Framing{"lightest_9x21", -200, 0, 540, 1260, "en"}, Framing{"heaviest_9x21", 200, 140, 540, 1260, "en"},
                    Framing{"lightest_3x4", -200, 0, 720, 960, "en"}, Framing{"heaviest_3x4", 200, 140, 720, 960, "en"},
                    Framing{"heaviest_9x16_ru", 200, 140, 540, 960, "ru"}, Framing{"lightest_9x21_de", -200, 0, 540, 1260, "de"},
                    Framing{"heaviest_9x21_lifted_cash", 200, 140, 540, 1260, "en", 2, 4},
                    Framing{"lightest_9x16_lifted_unlock", -200, 0, 540, 960, "en", 2, 0}),
    [](const testing::TestParamInfo<Framing>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sdltest

namespace sdltest {
namespace {

struct FailFraming {
    const char* name;
    int width, height;
    const char* language;
};
std::ostream& operator<<(std::ostream& os, const FailFraming& f) { return os << f.name; }

class LevelFailFraming : public ::testing::TestWithParam<FailFraming> {};

// The level-fail screen after a burst: its title and RETRY on the screen, readable, clear of the
// menu button and the ad banner.
TEST_P(LevelFailFraming, TitleAndRetryShowClearOfTheMenuAndTheBanner) {
    const FailFraming& f = GetParam();
    ShotRun run;
    run.width = f.width;
    run.height = f.height;
    run.language = f.language;
    run.autopilot = {{"aim", "burst"}, {"reaction", 3}};
    ShotGame g(run);
    ASSERT_TRUE(g.runUntil([&] { return g.shown("levelfail"); }, 120)) << "no burst";
    g.runFor(1.0);
    const Picture p = g.picture(std::string(f.name) + "-fail");
    const Rect screen{0, 0, static_cast<float>(f.width), static_cast<float>(f.height)};
    const Rect title = g.rectOf("lftext"), retry = g.rectOf("retry");
    for (const auto& [what, r] : {std::pair{"title", title}, {"retry", retry}}) {
        EXPECT_TRUE(inside(r, screen)) << what;
        for (const char* overlay : {"settings", "test banner"})
            if (g.shown(overlay)) {
                EXPECT_FALSE(overlaps(r, g.rectOf(overlay))) << overlay << " over the " << what;
            }
    }
    EXPECT_FALSE(overlaps(title, retry));
    EXPECT_GT(count(p, title, white), area(title) * 0.05f) << "the title's letters " << describe(title);
    EXPECT_LT(count(p, title, white), area(title) * 0.6f) << "letters, not a white box";
    EXPECT_GT(count(p, retry, [](const Pixel& q) { return q.near({1, 0.85f, 0.2f, 1}, 24); }), area(retry) * 0.6f)
        << "RETRY " << describe(retry);
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelFailFraming,
                         testing::Values(FailFraming{"fail_9x16_ru", 540, 960, "ru"},
                                         FailFraming{"fail_9x21_de", 540, 1260, "de"},
                                         FailFraming{"fail_3x4_es", 720, 960, "es"}),
                         [](const testing::TestParamInfo<FailFraming>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sdltest

namespace sdltest {
namespace {

struct CameraCase {
    const char* name;
    int offset;  // kg off the goal the autopilot aims at
    int width, height;
};
std::ostream& operator<<(std::ostream& os, const CameraCase& c) { return os << c.name; }

class FinishCamera : public ::testing::TestWithParam<CameraCase> {};

float distanceToBox(engine::Vec3 p, const engine::Bounds& b) {
    const float dx = std::max({b.min.x - p.x, 0.0f, p.x - b.max.x});
    const float dy = std::max({b.min.y - p.y, 0.0f, p.y - b.max.y});
    const float dz = std::max({b.min.z - p.z, 0.0f, p.z - b.max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// From the finish to the level-complete screen the camera never comes within reach of the body,
// even at the widest the body can be drawn (its blend weight at the bar's top, 140), and the
// character is whole on the screen while the scale weighs and once the camera has come in front
// of the display, at every phone shape (a wide one shows the game in its portrait column).
TEST_P(FinishCamera, StaysOutsideTheBodyAndKeepsTheCharacterInView) {
    const CameraCase& c = GetParam();
    ShotRun run;
    run.width = c.width;
    run.height = c.height;
    run.autopilot = {{"offset", c.offset}, {"offer", "decline"}, {"reaction", 3}};
    ShotGame g(run);
    const auto area = g.area();
    const Rect screen{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                      static_cast<float>(area.height)};
    ASSERT_TRUE(g.runUntil([&] { return g.shown("Hud"); }, 40)) << "no run";
    ASSERT_TRUE(g.runUntil([&] { return !g.shown("Hud"); }, 120)) << "no finish";
    engine::Object* torso = g.world().find("torso");
    ASSERT_NE(torso, nullptr);
    auto* body = torso->getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    const bool heaviest = c.offset > 0;

    float nearest = 1e9f;
    double nearestAt = 0;
    int inView = 0;
    auto watch = [&](double seconds, const std::function<bool()>& until) {
        const double end = g.now() + seconds;
        while (g.now() < end && !until()) {
            if (heaviest) body->setBlendShapeWeight(1, game::kMaxWeight);
            g.world().step(ShotGame::kStep);
            const engine::Camera* cam = engine::Camera::main(g.world());
            if (!cam) continue;
            const float d = distanceToBox(cam->object().position(), g.characterBounds());
            if (d < nearest) nearest = d, nearestAt = g.now();
        }
    };
    auto expectInView = [&](const char* moment) {
        const Rect r = g.characterRect();
        EXPECT_GT(r.width * r.height, 100) << moment << ": the character is not drawn";
        EXPECT_TRUE(inside(r, screen)) << moment << ": the character " << describe(r) << " leaves the screen "
                                       << describe(screen);
        ++inView;
    };

    watch(20, [&] { return g.shown("cheerup"); });
    g.runFor(0.3);
    expectInView("weighing");
    watch(10, [&] { return !g.shown("cheerup"); });
    watch(1.5, [] { return false; });
    expectInView("in front of the display");
    watch(20, [&] { return g.shown("levelcomplete"); });
    watch(1.0, [] { return false; });
    expectInView("level complete");
    EXPECT_EQ(inView, 3);
    // The near plane is a tenth of a unit away; keep well clear of it.
    EXPECT_GT(nearest, 0.6f) << "the camera comes within " << nearest << " of the body at t=" << nearestAt;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FinishCamera,
    testing::Values(CameraCase{"lightest_9x16", -200, 540, 960}, CameraCase{"heaviest_9x16", 200, 540, 960},
                    CameraCase{"heaviest_9x19_5", 200, 540, 1170}, CameraCase{"lightest_9x21", -200, 540, 1260},
                    CameraCase{"heaviest_9x21", 200, 540, 1260}, CameraCase{"lightest_3x4", -200, 720, 960},
                    CameraCase{"heaviest_3x4", 200, 720, 960}, CameraCase{"heaviest_16x9", 200, 1280, 720},
                    CameraCase{"heaviest_19_5x9", 200, 1560, 720}),
    [](const testing::TestParamInfo<CameraCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sdltest
