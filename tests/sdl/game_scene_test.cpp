// Pictures of the real game scene, measured against its layout: the start panel, a run with
// its weight bar, the verdict banner, the level-complete screen, and the character's body
// visibly wider at weight 100 than at weight 20.
#include <gtest/gtest.h>

#include "game/gamemanager.h"
#include "game/player.h"
#include "game_pictures.h"
#include "engine_api/animation.h"

namespace sdltest {
namespace {

using engine::ui::Rect;

/// The character's shirt (blue, lit), told apart from the light blue sky by its red.
bool shirt(const Pixel& p) { return p.r < 110 && p.b > 140 && p.b > p.r * 9 / 5 && p.g < p.b; }
// All three channels must be high, so the blended, darker pixels at a letter's edge are not
// counted; the minimum counts below allow for that.
bool whiteText(const Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }

// Counts the matching pixels within a UI rectangle, with its fractional edges truncated to whole
// pixels.
int inside(const Picture& p, Rect r, const std::function<bool(const Pixel&)>& test) {
    return p.count(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.xMax()), static_cast<int>(r.yMax()),
                   test);
}
int areaOf(Rect r) { return static_cast<int>(r.width) * static_cast<int>(r.height); }

// The helpers build on one another: toVerdict goes through toRun, which goes through toStartPanel,
// so a test calls just the one for the furthest stage it needs.
class GameScene : public GamePictures {
protected:
    void toStartPanel() { ASSERT_TRUE(runUntil([&] { return shown("startpanel"); }, 30)) << "no start panel"; }
    void toRun() {
        toStartPanel();
        tap("starttoplay");
        ASSERT_TRUE(runUntil([&] { return shown("Hud"); }, 2)) << "the run did not start";
    }
    // Bursting also ends the wait, so a failed run is reported at once by the second assertion
    // instead of using up the 120 seconds.
    void toVerdict() {
        toRun();
        ASSERT_TRUE(runUntil([&] { return shown("cheerup") || shown("levelfail"); }, 120));
        ASSERT_FALSE(shown("levelfail")) << "the runner burst before the scale";
    }
};

TEST_F(GameScene, StartPanelShowsOverTheTrackAndTheCharacter) {
    toStartPanel();
    const Picture p = picture();
    EXPECT_GT(p.colourCount(), 60u) << "track, grass, sky and character";
    EXPECT_GT(p.count(shirt), 800) << "the character stands in view";
    const Rect tapText = rectOf("taptoplay");
    EXPECT_GT(inside(p, tapText, whiteText), 150) << "TAP TO PLAY";
    EXPECT_LT(inside(p, tapText, whiteText), areaOf(tapText) / 2) << "letters, not a white box";
}

TEST_F(GameScene, DuringARunTheWeightBarAndTheRunnerShow) {
    toRun();
    // The condition never holds, so this simply plays 1.5 seconds of game time without drawing;
    // the false it returns carries no meaning.
    runUntil([] { return false; }, 1.5);
    const Picture a = picture();
    const Rect bar = rectOf("sl");
    // Either colour counts, so the check does not depend on how much of the bar is filled.
    auto barColours = [](const Pixel& q) {
        const bool dark = q.r < 100 && q.g < 100 && q.b < 120;
        const bool orange = q.r > 200 && q.g > 100 && q.g < 180 && q.b < 110;
        return dark || orange;
    };
    // Multiplying before dividing matters in these integer shares: 85 / 100 on its own would be 0.
    EXPECT_GT(inside(a, bar, barColours), areaOf(bar) * 85 / 100) << "the weight bar at the top";
    EXPECT_GT(inside(a, rectOf("weightlabel"), whiteText), 30) << "its label";
    EXPECT_GT(a.count(shirt), 800);
    EXPECT_EQ(shown("startpanel"), false);

    runUntil([] { return false; }, 1.0);
    const Picture b = picture();
    int changed = 0;
    // Steps through RGBA four bytes at a time and compares only red and green. A pixel going from
    // (100, 50) to (125, 70) differs by 25 + 20 = 45, over 40, and adds one.
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        changed += std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) > 40;
    EXPECT_GT(changed, kWidth * kHeight / 20) << "the track moves past";
}

TEST_F(GameScene, VerdictBannerShowsWhereTheLayoutPutsIt) {
    toVerdict();
    const Picture p = picture();
    const Rect banner = rectOf("cheerup");
    auto bannerYellow = [](const Pixel& q) { return q.r > 225 && q.g > 180 && q.g < 230 && q.b < 110; };
    EXPECT_GT(inside(p, banner, bannerYellow), areaOf(banner) * 60 / 100);
    // Yellow elsewhere in the picture must stay small, which shows that the banner is where the
    // layout puts it and not merely somewhere on the screen.
    const int outsideBanner = p.count(bannerYellow) - inside(p, banner, bannerYellow);
    EXPECT_LT(outsideBanner, areaOf(banner) / 10);
    EXPECT_GT(inside(p, banner, [](const Pixel& q) { return q.r < 80 && q.g < 80 && q.b < 80; }), 80)
        << "the verdict in dark letters";
}

TEST_F(GameScene, LevelCompleteScreenCoversTheSceneWithItsNextButton) {
    toVerdict();
    ASSERT_TRUE(runUntil(
        [&] {
            // The offer comes up only after some verdicts and has to be declined to reach the
            // level-complete screen. The tap steps the world one frame itself, from within the
            // condition.
            if (shown("spclitem")) tap("nothanks");
            return shown("levelcomplete");
        },
        30));
    const Picture p = picture();
    // The upper limit on blue keeps white lettering out of the count.
    auto veil = [](const Pixel& q) { return q.r > 200 && q.g > 160 && q.b < 170; };
    EXPECT_GT(p.count(veil), kWidth * kHeight / 2) << "the bright veil";
    const Rect next = rectOf("NEXT");
    EXPECT_GT(inside(p, next, isColour({0.3f, 0.8f, 0.35f, 1}, 20)), areaOf(next) * 60 / 100) << "NEXT";
    EXPECT_GT(inside(p, rectOf("completetitle"), whiteText), 150) << "LEVEL COMPLETE!";
}

TEST_F(GameScene, CharacterIsWiderAtWeight100ThanAt20) {
    toStartPanel();
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    ASSERT_NE(gm, nullptr);
    // Goes through the game's own weight change, then lets the tween finish before measuring the
    // widest run of shirt pixels.
    auto widthAt = [&](float weight) {
        gm->changesize(weight);
        runUntil([] { return false; }, 1.5);  // the body follows by a short tween
        EXPECT_FLOAT_EQ(gm->TOTALWEIGHT, weight);
        const Picture p = picture();
        // Under the start panel's goal, whose shade over the sky is of the shirt's blue.
        return p.widestSpan(static_cast<int>(rectOf("startgoal").yMax()) + 1, p.height, shirt);
    };
    // The three measurements run from left to right, so the last one starts from the heavy body
    // and shows that the change can be undone.
    const int light = widthAt(20), heavy = widthAt(100), lightAgain = widthAt(20);
    EXPECT_GT(light, 20);
    // With a light width of 50 px, the heavy one must exceed 60.
    EXPECT_GT(heavy, light * 6 / 5) << "20: " << light << " px, 100: " << heavy << " px";
    EXPECT_NEAR(lightAgain, light, 2) << "and narrows again";
}

TEST_F(GameScene, CharacterKeepsWideningPastBlendWeight100) {
    toStartPanel();
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->PLAYER.get(), nullptr);
    engine::SkinnedMeshRenderer* skin = gm->PLAYER->myskin.get();
    ASSERT_NE(skin, nullptr);
    // The heaviest weight that does not burst leaves the body past its full shape.
    gm->changesize(140);
    runUntil([] { return false; }, 1.5);
    EXPECT_FLOAT_EQ(skin->getBlendShapeWeight(1), 125) << "the bar's value, 15 under the weight";

    // Sets the blend shape on the mesh directly, bypassing changesize and its tween, so no
    // settling time is needed before the picture.
    auto widthAt = [&](float weight) {
        skin->setBlendShapeWeight(1, weight);
        const Picture p = picture();
        // Under the start panel's goal, whose shade over the sky is of the shirt's blue.
        return p.widestSpan(static_cast<int>(rectOf("startgoal").yMax()) + 1, p.height, shirt);
    };
    // Here 100 is the full shape and 135 lies beyond it: were the renderer to cap the weight at
    // 100, both widths would match and the check below would fail.
    const int full = widthAt(100), heavy = widthAt(135);
    EXPECT_GT(full, 20);
    EXPECT_GT(heavy, full * 11 / 10) << "100: " << full << " px, 135: " << heavy << " px";
}

}  // namespace
}  // namespace sdltest
