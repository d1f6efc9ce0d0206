// Pictures of the UI pass, measured against the layout: panels where their rectangles are,
// filled images showing their fraction, opacity, slider fills, sprites the right way up,
// texts inside their rectangles, immediate-mode buttons, and the UI over the 3D scene.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gl_world.h"
#include "engine_api/ui.h"
#include "test_scene.h"

namespace sdltest {
namespace {

using engine::Color;
using engine::Vec2;
using engine::ui::Rect;
using engine::ui::RectLayout;

// Far from `kBackground` in every channel, so a count of this colour measures the panel alone and
// not the cleared scene behind it.
const Color kMagenta{0.9f, 0.1f, 0.8f, 1};

// Gives each test a world with a camera and an empty canvas. The tests build a widget, render one
// frame, and compare its pixels with the rectangle the layout computes, so the expected positions
// come from the layout and not from hard-coded pixel numbers. Picture rows count downwards from
// the top, as `Rect` does.
class UiRender : public GlWorld {
protected:
    // The base set-up has to run first, because the camera and the canvas are both created in
    // `world`.
    void SetUp() override {
        GlWorld::SetUp();
        addCamera(*world, {0, 0, -5});
        canvas = &engine::ui::createCanvas(*world, "Canvas");
    }
    // The layout is resolved for a screen of `kWidth` by `kHeight`, so the result is in picture
    // pixels only while the frames are rendered at that same size.
    Rect rectOf(const engine::Component& c) const {
        return engine::ui::screenRect(c.object(), {static_cast<float>(kWidth), static_cast<float>(kHeight)});
    }
    /// Pixels of `test` inside `r` shrunk by `inset`, and in a ring `ring` pixels wide around it.
    static int inside(const Picture& p, Rect r, const std::function<bool(const Pixel&)>& test, int inset = 2) {
        // Edges are cut to whole pixels before the inset is applied, and `area` must round the
        // same way. An x range of 10.4 to 50.7 with an inset of 2 runs from 12 up to 48, which is
        // 36 columns. The inset keeps soft or partly covered edge pixels out of exact counts.
        return p.count(static_cast<int>(r.x) + inset, static_cast<int>(r.y) + inset, static_cast<int>(r.xMax()) - inset,
                       static_cast<int>(r.yMax()) - inset, test);
    }
    // The number of pixels `inside` looks at for the same rectangle and inset. Tests compare the
    // two for equality, so a change to the rounding or to the default inset in one has to be made
    // in the other as well.
    static int area(Rect r, int inset = 2) {
        return (static_cast<int>(r.xMax()) - inset - static_cast<int>(r.x) - inset) *
               (static_cast<int>(r.yMax()) - inset - static_cast<int>(r.y) - inset);
    }
    // Counts the matches in the whole picture and takes away those within the rectangle grown by
    // `margin`. The default forgives three pixels of edge; texts pass 0, so that not one matching
    // pixel may spill over.
    static int outside(const Picture& p, Rect r, const std::function<bool(const Pixel&)>& test, int margin = 3) {
        const int all = p.count(test);
        return all - p.count(static_cast<int>(r.x) - margin, static_cast<int>(r.y) - margin,
                             static_cast<int>(r.xMax()) + margin, static_cast<int>(r.yMax()) + margin, test);
    }
    // Points to the canvas made in `SetUp`. A test that reopens the world makes its own canvas and
    // does not use this one.
    engine::ui::Canvas* canvas = nullptr;
};

TEST_F(UiRender, PanelIsDrawnWhereItsRectangleSays) {
    auto& panel = engine::ui::createPanel(*world, "Panel", canvas->object(),
                                          RectLayout::at({0, 0}, {120, 300}, {500, 400}), kMagenta);
    const Picture p = frame();
    const Rect r = rectOf(panel);
    // Guards the exact comparison below: a collapsed rectangle would leave hardly anything to
    // compare.
    ASSERT_GT(r.width, 50);
    EXPECT_EQ(inside(p, r, isColour(kMagenta)), area(r));
    EXPECT_EQ(outside(p, r, isColour(kMagenta)), 0);
    EXPECT_GT(renderer->uiItemsDrawn(), 0);

    panel.object().setActive(false);
    EXPECT_EQ(frame().count(isColour(kMagenta)), 0) << "a hidden panel is not drawn";
}

TEST_F(UiRender, RoundedCornersLeaveTheCornersOutAndKeepTheEdgesStraight) {
    auto& panel = engine::ui::createPanel(*world, "Panel", canvas->object(),
                                          RectLayout::at({0, 0}, {120, 300}, {500, 400}), kMagenta);
    panel.cornerRadius = 60;
    const Picture p = frame();
    const Rect r = rectOf(panel);
    // One pixel in from the rectangle's edges.
    const int x0 = static_cast<int>(r.x) + 1, y0 = static_cast<int>(r.y) + 1;
    // `xMax` and `yMax` lie just past the last pixel, hence the 2: a panel covering 10 to 50 has
    // pixels 10 to 49, and the points tested are 11 and 48.
    const int x1 = static_cast<int>(r.xMax()) - 2, y1 = static_cast<int>(r.yMax()) - 2;
    const auto magenta = isColour(kMagenta);
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}})
        EXPECT_FALSE(magenta(p.at(x, y))) << "corner " << x << "," << y;
    // The middle of every edge, and the middle, are the panel's.
    for (const auto& [x, y] : {std::pair{(x0 + x1) / 2, y0}, {(x0 + x1) / 2, y1}, {x0, (y0 + y1) / 2},
                               {x1, (y0 + y1) / 2}, {(x0 + x1) / 2, (y0 + y1) / 2}})
        EXPECT_TRUE(magenta(p.at(x, y))) << x << "," << y;
    EXPECT_EQ(outside(p, r, magenta), 0);
    // What the corners cut is about what four quarter discs leave of their squares.
    const float radius = 60 * r.width / 500, cut = static_cast<float>(area(r, 0) - inside(p, r, magenta, 0));
    // (The arcs' soft edge pixels count as cut too: at most a pixel along each arc.)
    const float square = 4 * (1 - 3.14159f / 4) * radius * radius, arcs = 2 * 3.14159f * radius;
    // For a radius of 12 pixels `square` is about 124 and `arcs` about 75, so the cut has to lie
    // between about 99 and 237 pixels. Corners left square would cut nothing and fail here;
    // corners cut much too deep fail the next check.
    EXPECT_GT(cut, 0.8f * square);
    EXPECT_LT(cut, square + 1.5f * arcs);
}

// One way of filling an image and where the centre of the visible part must then lie. The centre
// is needed besides the amount, because a pixel count alone is the same whichever end the fill
// starts from.
struct FillCase {
    engine::ui::FillMethod method;
    engine::ui::FillOrigin origin;
    float amount;
    Vec2 expectedCentre;  // fractions of the image's rectangle
};

// Takes the world and canvas from `UiRender` and adds the parameter, so every fill case runs in a
// fixture of its own.
class FilledImage : public UiRender, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FilledImage, ShowsItsFractionFromItsOrigin) {
    const FillCase c = GetParam();
    auto& img = engine::ui::createPanel(*world, "Bar", canvas->object(), RectLayout::at({0.5f, 0.5f}, {}, {800, 600}),
                                        kMagenta);
    img.type = engine::ui::ImageType::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.setFillAmount(c.amount);
    const Picture p = frame();
    const Rect r = rectOf(img);
    const int full = static_cast<int>(r.width * r.height);
    // The count may be off by 3% of the whole image, not of the filled part, which leaves the same
    // slack for small and large fractions.
    EXPECT_NEAR(p.count(isColour(kMagenta)), full * c.amount, full * 0.03);
    const Vec2 centre = p.centroid(isColour(kMagenta));
    // Three pixels of slack are enough for rounding, while a fill from the wrong end would move
    // the centre by a large part of the image.
    EXPECT_NEAR(centre.x, r.x + r.width * c.expectedCentre.x, 3);
    EXPECT_NEAR(centre.y, r.y + r.height * c.expectedCentre.y, 3);
}

// Both directions are tried from both ends. A fill from the left or top has its centre at half the
// amount, so 0.25 gives 0.125; one from the right or bottom has it at one minus half the amount,
// so 0.75 gives 1 - 0.375 = 0.625. The other axis stays at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Fills, FilledImage,
    ::testing::Values(FillCase{engine::ui::FillMethod::Horizontal, engine::ui::FillOrigin::LeftOrTop, 0.25f, {0.125f, 0.5f}},
                      FillCase{engine::ui::FillMethod::Horizontal, engine::ui::FillOrigin::RightOrBottom, 0.5f, {0.75f, 0.5f}},
                      FillCase{engine::ui::FillMethod::Vertical, engine::ui::FillOrigin::LeftOrTop, 0.4f, {0.5f, 0.2f}},
                      FillCase{engine::ui::FillMethod::Vertical, engine::ui::FillOrigin::RightOrBottom, 0.75f, {0.5f, 0.625f}}));

TEST_F(UiRender, OpacityBlendsTheImageOverTheScene) {
    auto& veil = engine::ui::createPanel(*world, "Veil", canvas->object(), RectLayout::stretch(), {1, 1, 1, 1});
    veil.setOpacity(0.5f);
    Picture p = frame();
    // Half of white over the background (0.10, 0.20, 0.60) is (0.55, 0.60, 0.80).
    EXPECT_TRUE(p.at(kWidth / 2, kHeight / 2).near(Color::lerp(kBackground, {1, 1, 1, 1}, 0.5f), 4));
    veil.setOpacity(0);
    p = frame();
    EXPECT_TRUE(p.at(kWidth / 2, kHeight / 2).near(kBackground, 2)) << "fully transparent shows the scene";
}

TEST_F(UiRender, SliderFillFollowsTheValue) {
    const Color fillColour{0.1f, 0.9f, 0.2f, 1};
    auto& slider = engine::ui::createSlider(*world, "Weight", canvas->object(),
                                            RectLayout::at({0.5f, 0.5f}, {}, {900, 120}), 0, 140,
                                            {0.2f, 0.2f, 0.2f, 1}, fillColour);
    const Rect r = rectOf(slider);
    const int full = static_cast<int>(r.width * r.height);
    // On the range 0 to 140 these are a quarter and three quarters. At 35 the fill covers the left
    // quarter, so its centre lies an eighth of the width from the left edge.
    for (float value : {35.0f, 105.0f}) {
        slider.setValue(value);
        const Picture p = frame();
        EXPECT_NEAR(p.count(isColour(fillColour)), full * value / 140, full * 0.03) << value;
        EXPECT_NEAR(p.centroid(isColour(fillColour)).x, r.x + r.width * value / 140 / 2, 3) << "fills from the left";
    }
}

TEST_F(UiRender, SpriteIsDrawnTheRightWayUp) {
    // A 2×2 texture, bottom row first: red and green at the bottom, blue and white at the top.
    auto tex = engine::Texture::create(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    // Without smoothing each quarter of the image is one flat colour, so a sample that is rounded
    // a pixel away from the quarter's centre still reads the right texel.
    tex->setFilter(engine::TextureFilter::Point);
    auto& img = engine::ui::createPanel(*world, "Picture", canvas->object(), RectLayout::at({0.5f, 0.5f}, {}, {800, 800}));
    img.sprite = engine::Sprite::whole(tex);
    const Picture p = frame();
    const Rect r = rectOf(img);
    // Samples the picture at fractions of the image measured from its top left. Texture rows run
    // upwards and picture rows downwards, so the texture's first row is looked for at 0.75 of the
    // height.
    auto quarter = [&](float fx, float fy) {
        return p.at(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
    };
    EXPECT_TRUE(quarter(0.25f, 0.75f).near({1, 0, 0, 1})) << "bottom left red";
    EXPECT_TRUE(quarter(0.75f, 0.75f).near({0, 1, 0, 1})) << "bottom right green";
    EXPECT_TRUE(quarter(0.25f, 0.25f).near({0, 0, 1, 1})) << "top left blue";
    EXPECT_TRUE(quarter(0.75f, 0.25f).near({1, 1, 1, 1})) << "top right white";
}

TEST_F(UiRender, TextIsDrawnInsideItsRectangleByItsAlignment) {
    // The background's strongest channel is blue at 0.6, about 153 of 255, so only the letters
    // pass the limit of 200. Their faint edge pixels are not counted.
    auto white = [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; };
    auto& label = engine::ui::createText(*world, "Label", canvas->object(),
                                         RectLayout::at({0.5f, 0.5f}, {}, {900, 400}), "WEIGHT", 90,
                                         engine::ui::TextAnchor::MiddleCenter);
    label.setColor({1, 1, 1, 1});
    Picture p = frame();
    const Rect r = rectOf(label);
    EXPECT_GT(p.count(white), 100);
    EXPECT_EQ(outside(p, r, white, 0), 0);
    Vec2 c = p.centroid(white);
    // The centre of the ink is not exactly the centre of the box, since letters differ in weight
    // and do not fill the line evenly, hence a tolerance relative to the box.
    EXPECT_NEAR(c.x, r.center().x, r.width * 0.06);
    EXPECT_NEAR(c.y, r.center().y, r.height * 0.1);

    label.alignment = engine::ui::TextAnchor::UpperLeft;
    p = frame();
    c = p.centroid(white);
    // The 15% asked for here is more than the 6% and 10% allowed above, so a label that stayed in
    // the middle cannot pass.
    EXPECT_LT(c.x, r.center().x - r.width * 0.15f);
    EXPECT_LT(c.y, r.center().y - r.height * 0.15f);
    EXPECT_EQ(outside(p, r, white, 0), 0);
}

// Every pixel of a coloured text over a plain panel is that panel blended towards the text's
// colour by one amount for all three channels (its letters' coverage): no opaque box, no tint
// of the panel, soft edges between the full letters and the bare panel.
TEST_F(UiRender, TextBlendsItsColourOverWhatIsBehindByItsCoverage) {
    const Color panelColour{0.5f, 0.5f, 0.5f, 1}, ink{0.1f, 0.3f, 0.9f, 1};  // dark: drawn without a shadow
    auto& panel = engine::ui::createPanel(*world, "Panel", canvas->object(),
                                          RectLayout::at({0.5f, 0.5f}, {}, {900, 400}), panelColour);
    // A child of the panel with the same size, so every pixel examined below has the panel behind
    // it and not the scene.
    auto& label = engine::ui::createText(*world, "Label", panel.object(), RectLayout::at({0.5f, 0.5f}, {}, {900, 400}),
                                         "Wg8", 120, engine::ui::TextAnchor::MiddleCenter);
    label.setColor(ink);
    const Picture p = frame();
    const Rect r = rectOf(label);
    // Pixels sorted by blend amount: above 0.95 is full ink, below 0.05 is bare panel, and
    // whatever lies between is edge.
    int full = 0, edge = 0, bare = 0;
    for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.yMax()) - 2; ++y)
        for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.xMax()) - 2; ++x) {
            const Pixel q = p.at(x, y);
            // The blend amount from the blue channel, which moves the most; the others follow it.
            const float t = (static_cast<float>(q.b) / 255 - panelColour.b) / (ink.b - panelColour.b);
            // Blue spans 0.4 between panel and ink, about 102 steps of an 8-bit channel, so one
            // step of rounding moves `t` by about 0.01. The slack is two such steps.
            ASSERT_GE(t, -0.02f) << x << "," << y;
            ASSERT_LE(t, 1.02f) << x << "," << y;
            // Halfway, `t` = 0.5 asks for (0.3, 0.4, 0.7). Blue agrees by construction, as `t` was
            // worked out from it; red and green are the real test, and a tint or an opaque box
            // would throw them off.
            const Color expected{panelColour.r + t * (ink.r - panelColour.r), panelColour.g + t * (ink.g - panelColour.g),
                                 panelColour.b + t * (ink.b - panelColour.b), 1};
            // An assertion and not an expectation, so a wrong blend stops at the first bad pixel
            // instead of reporting thousands.
            ASSERT_TRUE(q.near(expected, 3)) << x << "," << y << ": " << q.r << " " << q.g << " " << q.b;
            (t > 0.95f ? full : t < 0.05f ? bare : edge) += 1;
        }
    EXPECT_GT(full, 100) << "the letters' cores";
    EXPECT_GT(edge, 50) << "their soft edges";
    EXPECT_GT(bare, full) << "the panel between and around them";
}

TEST_F(UiRender, LongTextWrapsToItsRectangleWidth) {
    auto white = [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; };
    auto& label = engine::ui::createText(*world, "Label", canvas->object(),
                                         RectLayout::at({0.5f, 0.5f}, {}, {500, 900}),
                                         "a text long enough to need several lines", 60,
                                         engine::ui::TextAnchor::MiddleCenter);
    label.setColor({1, 1, 1, 1});
    const Picture p = frame();
    const Rect r = rectOf(label);
    EXPECT_EQ(outside(p, r, white, 0), 0);
    // The block is centred vertically, so ink more than 15 pixels above the middle row is taken as
    // proof of further lines.
    EXPECT_GT(p.count(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.xMax()),
                      static_cast<int>(r.center().y) - 15, white), 0) << "lines above the middle";
}

TEST_F(UiRender, TextTooLongForItsBoxIsDrawnSmallerToFitNotCut) {
    auto white = [](const Pixel& q) { return q.r > 200 && q.g > 200 && q.b > 200; };
    // Lines that need more height than the box has, and one word wider than the box.
    for (const char* text : {"a text long enough to need several lines", "SPEZIALGERICHTSVITRINE"}) {
        auto& label = engine::ui::createText(*world, "Label", canvas->object(),
                                             RectLayout::at({0.5f, 0.5f}, {}, {1000, 200}), text, 200,
                                             engine::ui::TextAnchor::MiddleCenter);
        label.setColor({1, 1, 1, 1});
        const Picture p = frame();
        const Rect r = rectOf(label);
        EXPECT_EQ(outside(p, r, white, 0), 0) << text;
        EXPECT_GT(p.count(white), 100) << text;
        // Keeps the first check honest: text shrunk to almost nothing would also stay inside its
        // box, so the widest line must still span more than half of it.
        EXPECT_GT(p.widestSpan(0, kHeight, white), static_cast<int>(r.width * 0.5f)) << text << ": fitted, not tiny";
        // The next round's picture must hold only its own text. `label` refers to a destroyed
        // component from here on.
        world->destroyImmediate(label.object());
    }
}

TEST_F(UiRender, ButtonShowsItsImageAndLabel) {
    auto& b = engine::ui::createButton(*world, "Start", canvas->object(), RectLayout::at({0.5f, 0.5f}, {}, {600, 200}),
                                       "TAP", kMagenta);
    const Picture p = frame();
    const Rect r = rectOf(b);
    const int magenta = inside(p, r, isColour(kMagenta));
    // The two bounds belong together: most of the button shows its own colour, yet not all of it,
    // or the label would be missing.
    EXPECT_GT(magenta, area(r) * 3 / 4);
    EXPECT_LT(magenta, area(r)) << "the black label covers some of it";
    // The scene's background cannot be mistaken for the label, as its green is 51 and its blue
    // 153, both over the limit of 40.
    EXPECT_GT(inside(p, r, [](const Pixel& q) { return q.r < 40 && q.g < 40 && q.b < 40; }), 20)
        << "the label, 12 pixels high at this size";
}

class GuiButtons : public engine::ui::GuiComponent {
public:
    bool tapped = false;

protected:
    void onGUI(engine::ui::Gui& gui) override {
        // The test looks for the button at these same numbers in the picture, so they are screen
        // pixels from the top left and not canvas units.
        if (gui.button({20, 30, 150, 60}, "Inspector")) tapped = true;
    }
};

TEST_F(UiRender, ImmediateModeButtonsAreDrawnOverTheCanvas) {
    // The panel fills the whole screen in a colour the button does not use, so magenta inside the
    // button's rectangle would mean that the canvas was drawn over it.
    engine::ui::createPanel(*world, "Cover", canvas->object(), RectLayout::stretch(), kMagenta);
    world->createObject("Gui").addComponent<GuiButtons>();
    const Picture p = frame();
    const Rect r{20, 30, 150, 60};
    EXPECT_EQ(inside(p, r, isColour(kMagenta), 4), 0) << "the button covers the panel";
    EXPECT_GT(inside(p, r, [](const Pixel& q) { return q.r > 180 && q.g > 180 && q.b > 180; }, 4), 30) << "label";
    // Everything but the button's 9000 pixels must remain magenta. The further 400 allow for a
    // border of about one pixel, as the button's outline is 420 pixels long.
    EXPECT_GT(p.count(isColour(kMagenta)), kWidth * kHeight - 150 * 60 - 400);
}

TEST_F(UiRender, UiIsDrawnOverTheScene) {
    addMesh(*world, "Box", engine::Mesh::box({3, 3, 3}), material({0.9f, 0.1f, 0.1f, 1}));
    // Asserted before the cover is added: if the box were not visible to begin with, finding no
    // red afterwards would prove nothing.
    ASSERT_GT(frame().count(reddish), 1000);
    engine::ui::createPanel(*world, "Cover", canvas->object(), RectLayout::stretch(), kMagenta);
    EXPECT_EQ(frame().count(reddish), 0);
}

TEST_F(UiRender, MissingFontIsLoggedOnceAndTextsAreSkipped) {
    close();
    ASSERT_NO_FATAL_FAILURE(open(kWidth, kHeight));
    // The old renderer is destroyed before the new one is built. Assigning over it would construct
    // the new one while the old one still existed.
    renderer.reset();
    backends::sdl::RendererOptions ro;
    ro.fontPath = "/nonexistent/font.ttf";
    renderer = std::make_unique<backends::sdl::GlRenderer>(*world, ro, target.get());
    // The camera and canvas are made again here, as in `SetUp`, because the world has been
    // reopened.
    addCamera(*world, {0, 0, -5});
    auto& c = engine::ui::createCanvas(*world, "Canvas");
    engine::ui::createText(*world, "A", c.object(), RectLayout::stretch(), "HELLO", 80).setColor({1, 1, 1, 1});
    engine::ui::createText(*world, "B", c.object(), RectLayout::stretch(), "AGAIN", 40).setColor({1, 1, 1, 1});
    // Two texts of different sizes over two frames give several occasions to try the font. A
    // message per text, per size or per frame would raise the count below above one.
    frame();
    const Picture p = frame();
    EXPECT_EQ(p.count(isColour({1, 1, 1, 1}, 30)), 0);
    int fontErrors = 0;
    // Matches part of the message only, and a line without `msg` counts as empty text, so other
    // log lines do not disturb the count.
    for (const auto& line : world->trace().linesOf("log"))
        if (line.value("msg", "").find("cannot open the font") != std::string::npos) ++fontErrors;
    EXPECT_EQ(fontErrors, 1);
}

}  // namespace
}  // namespace sdltest
