// Canvas scaling and anchored rectangles resolving to screen pixels, and the draw list order.
#include <cmath>

#include "ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::Rect;
using engine::ui::RectLayout;
using uitest::UiWorld;

// Checks how canvas units become screen pixels, from the scale factor alone, through nested
// rectangles, to the finished draw list. Rectangles are measured from the top-left corner with y
// growing downwards, and at 1080 x 1920 one canvas unit is one pixel, so expected numbers can be
// read straight from the layouts. Other screen sizes then multiply offsets and sizes by the canvas
// scale. Comparisons made through this helper allow 0.01 pixel, because factors such as 720 / 1080
// are not exact in floating point.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

struct ScaleCase {
    Vec2 screen;
    engine::ui::ScreenMatchMode mode;
    float match;
    float expected;
};

TEST(UiLayout, CanvasScaleFollowsTheScreenByTheMatchRule) {
    using M = engine::ui::ScreenMatchMode;
    // The expected factors are screen size over 1080 x 1920. Match 0 takes the width ratio and 1
    // the height ratio; a plain average at 0.5 would give about 1.17 instead of 1. Expand takes
    // the smaller ratio and Shrink the larger.
    const ScaleCase cases[] = {
        {{1080, 1920}, M::MatchWidthOrHeight, 0, 1.0f},
        {{540, 960}, M::MatchWidthOrHeight, 0, 0.5f},
        {{720, 1600}, M::MatchWidthOrHeight, 0, 720.0f / 1080.0f},
        {{720, 1600}, M::MatchWidthOrHeight, 1, 1600.0f / 1920.0f},
        {{1920, 1080}, M::MatchWidthOrHeight, 0, 1920.0f / 1080.0f},
        {{1920, 1080}, M::MatchWidthOrHeight, 1, 1080.0f / 1920.0f},
        // Blended in log space: the two ratios are reciprocal, so half way is 1.
        {{1920, 1080}, M::MatchWidthOrHeight, 0.5f, 1.0f},
        {{1920, 1080}, M::Expand, 0, 1080.0f / 1920.0f},
        {{1920, 1080}, M::Shrink, 0, 1920.0f / 1080.0f},
        // A minimised window has no size: the factor stays usable.
        {{0, 0}, M::MatchWidthOrHeight, 0, 1.0f},
    };
    // This canvas belongs to no world, so the factor must come from its own fields and the size
    // passed in.
    engine::ui::Canvas canvas;
    for (const auto& c : cases) {
        canvas.screenMatchMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFor(c.screen), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    // The last case left match 0 in place, which would give 0.5 for this screen; getting 2 shows
    // that the screen size no longer counts.
    canvas.scaleMode = engine::ui::ScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 2;
    EXPECT_FLOAT_EQ(canvas.scaleFor({540, 960}), 2.0f);
}

// GoogleTest does not allow TEST and TEST_F under one suite name, so the tests that need a world
// have their own.
class UiLayoutWorld : public UiWorld {};

TEST_F(UiLayoutWorld, AnchoredRectsResolveForTwoScreenSizes) {
    using engine::ui::createRect;
    engine::Object& root = canvas->object();
    // A button 100 units above the bottom edge, centred; a stretched panel inset by 20 units;
    // a badge at the top-left corner of the button.
    auto& button = createRect(world, "Start", root, RectLayout::at({0.5f, 1}, {0, -100}, {400, 200}));
    // With the anchors at opposite corners, the last pair is added to the parent's size: 1080 - 40
    // = 1040 wide, and the centred pivot leaves 20 on each side.
    auto& panel = createRect(world, "Panel", root, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}});
    auto& badge = createRect(world, "Badge", button.object(), RectLayout::at({0, 0}, {10, 10}, {50, 50}));

    // The anchor point is also the pivot here, so the offset places the button's bottom edge: 1920
    // - 100 = 1820, less the height of 200, gives a top of 1620.
    expectRect(engine::ui::screenRect(button.object(), {1080, 1920}), 340, 1620, 400, 200);
    expectRect(engine::ui::screenRect(panel.object(), {1080, 1920}), 20, 20, 1040, 1880);
    expectRect(engine::ui::screenRect(badge.object(), {1080, 1920}), 350, 1630, 50, 50);

    // Half the size: every offset and size halves, the anchoring stays.
    expectRect(engine::ui::screenRect(button.object(), {540, 960}), 170, 810, 200, 100);
    expectRect(engine::ui::screenRect(panel.object(), {540, 960}), 10, 10, 520, 940);
    expectRect(engine::ui::screenRect(badge.object(), {540, 960}), 175, 815, 25, 25);

    // A wider phone (matched on width): the button keeps its distance from the bottom edge.
    const float s = 720.0f / 1080.0f;
    // The scale s comes from the width, while the anchor uses the real height of 1600. The top
    // lies 100 + 200 units above the bottom edge, hence 300 * s.
    expectRect(engine::ui::screenRect(button.object(), {720, 1600}), 360 - 200 * s, 1600 - 300 * s, 400 * s, 200 * s);
}

// A wide screen: the UI covers all of it, its unit as big as on the same phone held upright (the
// screen is 1080 units tall), corners go to the screen's corners and a tap lands on what is drawn
// there.
TEST_F(UiLayoutWorld, AWideScreenLaysTheUiOutOverAllOfItAtTheUprightScale) {
    engine::Object& root = canvas->object();
    auto& corner = engine::ui::createButton(world, "corner", root, RectLayout::at({1, 0}, {-40, 40}, {180, 150}));
    auto& middle = engine::ui::createRect(world, "middle", root, RectLayout::at({0.5f, 0.5f}, {}, {600, 200}));
    screen.setSize(1280, 720);
    screen.setViewArea({437, 0, 405, 720});
    EXPECT_EQ(ui->screenSize(), (engine::Vec2{1280, 720}));
    const float s = 720.0f / 1080.0f;
    expectRect(engine::ui::screenRect(corner.object(), ui->screenSize()), 1280 - 220 * s, 40 * s, 180 * s, 150 * s);
    expectRect(engine::ui::screenRect(middle.object(), ui->screenSize()), 640 - 300 * s, 360 - 100 * s, 600 * s, 200 * s);
    int clicks = 0;
    corner.onClick.addListener([&clicks] { ++clicks; });
    tapAt({1280 - 130 * s, 115 * s});
    EXPECT_EQ(clicks, 1);
    // Held upright again, the same layout as ever.
    screen.setSize(1080, 1920);
    expectRect(engine::ui::screenRect(corner.object(), ui->screenSize()), 860, 40, 180, 150);
}

TEST_F(UiLayoutWorld, LocalScaleScalesARectAndItsChildrenAboutThePivot) {
    using engine::ui::createRect;
    auto& panel = createRect(world, "Settings", canvas->object(), RectLayout::at({0.5f, 0.5f}, {0, 0}, {800, 600}));
    auto& child = createRect(world, "Sound", panel.object(), RectLayout::at({0, 0}, {0, 0}, {100, 100}));

    panel.object().setLocalScale({1, 0.5f, 1});
    // Unscaled, the panel spans y 660 to 1260. Halving it about its centre at 960 gives 810 to
    // 1110, and the child in its corner moves and shrinks with it.
    expectRect(engine::ui::screenRect(panel.object(), {1080, 1920}), 140, 810, 800, 300);
    expectRect(engine::ui::screenRect(child.object(), {1080, 1920}), 140, 810, 100, 50);

    panel.object().setLocalScale({1, 0, 1});  // a closed panel has no area at all
    Rect closed = engine::ui::screenRect(panel.object(), {1080, 1920});
    EXPECT_FLOAT_EQ(closed.height, 0);
    // Even its own centre must count as outside, so a hit test cannot find a panel scaled to
    // nothing.
    EXPECT_FALSE(closed.contains(closed.center()));
}

TEST_F(UiLayoutWorld, AnchoredPositionIsTheLocalPositionSoTransformTweensMoveUi) {
    auto& rt = engine::ui::createRect(world, "Toast", canvas->object(), RectLayout::at({0.5f, 0}, {0, 0}, {200, 100}));
    engine::tween::moveLocalY(rt.object(), 300, 1.0f).setEase(engine::Ease::Linear);
    world.runFor(1.0, 1.0 / 60.0);
    frame();
    // The tween writes the object's local position, and the layout must read that same value
    // rather than a copy of its own.
    EXPECT_NEAR(rt.anchoredPosition().y, 300, 1e-3f);
    expectRect(engine::ui::screenRect(rt.object(), {1080, 1920}), 440, 300, 200, 100);
}

TEST_F(UiLayoutWorld, ObjectsOutsideACanvasHaveNoScreenRect) {
    engine::Object& loose = world.createObject("Loose");
    loose.addComponent<engine::ui::RectTransform>();
    // Without a canvas above it there is no scale to apply, so the answer is an empty rectangle
    // rather than an error.
    EXPECT_EQ(engine::ui::screenRect(loose, {1080, 1920}), Rect{});
}

TEST_F(UiLayoutWorld, DrawListIsBackToFrontAndSkipsWhatIsHidden) {
    using namespace engine::ui;
    Image& back = createPanel(world, "Back", canvas->object(), RectLayout::stretch(), {0, 0, 0, 1});
    Image& bar = createPanel(world, "Bar", back.object(), RectLayout::at({0, 0}, {0, 0}, {1000, 100}));
    bar.type = ImageType::Filled;
    bar.setFillAmount(0.25f);
    createText(world, "Label", back.object(), RectLayout::stretch(), "60kg", 40);
    Image& hidden = createPanel(world, "Hidden", canvas->object(), RectLayout::stretch());
    // As the last sibling this panel would be drawn over the others, so the count of four below
    // proves it was skipped.
    hidden.object().setActive(false);

    // A second canvas of lower order draws first.
    Canvas& under = createCanvas(world, "Under");
    // It is created last, so only the lower order can put its panel first in the list.
    under.sortingOrder = -1;
    createPanel(world, "Backdrop", under.object(), RectLayout::stretch());

    screen.setSize(540, 960);
    const auto items = ui->drawList();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].object->name(), "Backdrop");
    EXPECT_EQ(items[1].object->name(), "Back");
    EXPECT_EQ(items[2].object->name(), "Bar");
    EXPECT_EQ(items[3].object->name(), "Label");
    expectRect(items[2].rect, 0, 0, 500, 50);
    // At half scale the bar's full rectangle is 500 x 50. The visible part is a quarter of that
    // width, 125, and the texture part is cut by the same quarter.
    expectRect(items[2].visible, 0, 0, 125, 50);
    expectRect(items[2].uv, 0, 0, 0.25f, 1);
    EXPECT_EQ(items[3].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[3].text, "60kg");
    EXPECT_EQ(items[3].fontSizePixels, 20);  // 40 canvas units at half scale
}

TEST_F(UiLayoutWorld, LayoutFollowsTheWorldScreenUnlessASizeIsSet) {
    auto& bar = engine::ui::createRect(world, "Bar", canvas->object(), RectLayout::at({0, 0}, {}, {1080, 100}));
    EXPECT_EQ(ui->screenSize(), (Vec2{1080, 1920}));
    screen.setSize(540, 960);
    EXPECT_EQ(ui->screenSize(), (Vec2{540, 960}));
    EXPECT_TRUE(ui->drawList().empty());  // a bare rectangle draws nothing

    ui->setScreenSize({2160, 3840});
    ui->setScreenSize({0, 3840});  // refused: the last good size stays
    EXPECT_EQ(ui->screenSize(), (Vec2{2160, 3840}));
    // The override doubles the 1080 x 100 bar; one zero side in the later call was enough to have
    // that whole size refused.
    EXPECT_EQ(engine::ui::screenRect(bar.object(), ui->screenSize()), (Rect{0, 0, 2160, 200}));
    ui->useWorldScreen();
    // Dropping the override returns to the world's current size, not the one it had when the test
    // began.
    EXPECT_EQ(ui->screenSize(), (Vec2{540, 960}));
}

}  // namespace
