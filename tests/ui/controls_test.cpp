// Sliders keep their value in range, buttons replace their run-time actions, images clamp
// their fill and opacity, and the UI tween helpers follow the same rules.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "ui_fixture.h"

namespace {

using engine::ui::RectLayout;
using uitest::UiWorld;

// Drives sliders, buttons and images through their setters, clicks and tweens, then reads back
// what they stored, reported or would draw. Each test builds its widgets under the canvas held by
// the fixture, and GoogleTest makes a new fixture for each test, so no value or listener carries
// over. Setters and clicks take effect at once, while the tween tests must run the world before
// they read a result.
class UiControls : public UiWorld {
protected:
    // The width of 800 units matters to the fill test: at 1080 x 1920 a half-full slider must
    // measure 400 pixels.
    engine::ui::Slider& makeSlider(float lo, float hi) {
        return engine::ui::createSlider(world, "sl", canvas->object(), RectLayout::at({0.5f, 0}, {0, 50}, {800, 40}),
                                        lo, hi);
    }
};

struct ClampCase {
    float set;
    float expected;
};

TEST_F(UiControls, SliderClampsValuesToItsRange) {
    auto& sl = makeSlider(0, 140);
    const ClampCase cases[] = {
        {150, 140}, {140, 140}, {-5, 0}, {70, 70}, {0, 0},
        {std::numeric_limits<float>::infinity(), 140},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // One slider serves all the cases, so each set starts from the previous result. NaN needs its
    // own rule, since it compares false with both ends and an ordinary clamp would let it through.
    for (const auto& c : cases) {
        sl.setValue(c.set);
        EXPECT_FLOAT_EQ(sl.value(), c.expected) << "set " << c.set;
    }
}

TEST_F(UiControls, SliderRangeChangesKeepTheValueInside) {
    auto& sl = makeSlider(0, 140);
    sl.setValue(120);
    sl.setMaxValue(100);
    // Lowering the maximum must pull the stored 120 down at once, without another setValue.
    EXPECT_FLOAT_EQ(sl.value(), 100);
    sl.setRange(50, 10);  // reversed: put in order
    EXPECT_FLOAT_EQ(sl.minValue(), 10);
    EXPECT_FLOAT_EQ(sl.maxValue(), 50);
    EXPECT_FLOAT_EQ(sl.value(), 50);
    sl.setWholeNumbers(true);
    sl.setValue(12.6f);
    EXPECT_FLOAT_EQ(sl.value(), 13);
    // The held 13 is above the new range, and rounding inside 0.2 to 0.8 could only give 0 or 1,
    // both outside it.
    sl.setRange(0.2f, 0.8f);  // no whole number inside: the minimum
    EXPECT_FLOAT_EQ(sl.value(), 0.2f);
}

TEST_F(UiControls, SliderReportsChangesWithTheClampedValueAndMovesItsFill) {
    auto& sl = makeSlider(0, 140);
    std::vector<float> seen;
    sl.onValueChanged.addListener([&](float v) { seen.push_back(v); });
    sl.setValue(200);
    sl.setValue(300);  // still 140: no change to report
    sl.setValue(35);
    sl.setValueWithoutNotify(70);
    // Only 140 and 35 are reported: the silent set to 70 adds no entry, yet the fill below must
    // still follow it to 70 / 140 = 0.5.
    EXPECT_EQ(seen, (std::vector<float>{140, 35}));
    ASSERT_NE(sl.fillRect(), nullptr);
    EXPECT_FLOAT_EQ(sl.fillRect()->anchorMax.x, 0.5f);
    const auto fill = engine::ui::screenRect(sl.fillRect()->object(), {1080, 1920});
    EXPECT_NEAR(fill.width, 400, 0.01f);
}

TEST_F(UiControls, SliderTweenPastTheRangeStaysClamped) {
    auto& sl = makeSlider(0, 140);
    sl.setValue(100);
    // The linear tween from 100 to 200 passes 140 after about 0.04 s. Starting at 0 means the
    // final check also fails if the update callback never ran.
    float highest = 0;
    engine::tween::sliderValue(sl, 200, 0.1f).setEase(engine::Ease::Linear).setOnUpdate([&] {
        highest = std::max(highest, sl.value());
    });
    world.runFor(0.2, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(sl.value(), 140);
    EXPECT_FLOAT_EQ(highest, 140);
}

TEST_F(UiControls, ButtonRuntimeActionsAreReplacedNotPiledUp) {
    auto& b = engine::ui::createButton(world, "btnDownload", canvas->object(), RectLayout::at({0.5f, 0.5f}, {}, {300, 100}));
    int sceneHandler = 0;
    std::vector<std::string> opened;
    b.onClick.addPersistentListener([&] { ++sceneHandler; });

    // The same set-up run twice, as a panel is filled again for each new picture.
    for (const char* appId : {"com.first", "com.second"}) {
        b.onClick.removeAllListeners();
        // The id is copied into the action because the action runs after the loop variable is
        // gone.
        b.onClick.addListener([&, id = std::string(appId)] { opened.push_back(id); });
    }
    EXPECT_EQ(b.onClick.runtimeCount(), 1u);
    // removeAllListeners clears run-time actions only, so the persistent one survives both rounds.
    EXPECT_EQ(b.onClick.persistentCount(), 1u);
    EXPECT_TRUE(b.click());
    EXPECT_EQ(sceneHandler, 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"com.second"}));

    // setListener is the same replacement in one call; plain adds do pile up.
    opened.clear();
    b.onClick.setListener([&] { opened.push_back("replaced"); });
    b.onClick.addListener([&] { opened.push_back("added"); });
    b.click();
    EXPECT_EQ(opened, (std::vector<std::string>{"replaced", "added"}));
}

TEST_F(UiControls, ButtonActionsMayChangeTheListAndAFailureStopsOnlyItself) {
    auto& b = engine::ui::createButton(world, "retry", canvas->object(), RectLayout::at({0.5f, 0.5f}, {}, {300, 100}));
    int later = 0;
    engine::ui::UiEvent<>::ListenerId self = 0;
    // The id is captured by reference because it is known only once addListener returns. The first
    // click removes this action while the list is being run, and the two after it must still get
    // their turn.
    self = b.onClick.addListener([&] { b.onClick.removeListener(self); });
    b.onClick.addListener([] { throw std::runtime_error("boom"); });
    b.onClick.addListener([&] { ++later; });
    b.click();
    b.click();
    EXPECT_EQ(later, 2);
    EXPECT_EQ(b.onClick.runtimeCount(), 2u);
    bool logged = false;
    for (const auto& l : world.trace().linesOf("log"))
        if (l.dump().find("tap action of retry failed: boom") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
}

TEST_F(UiControls, NonInteractableButtonDoesNothingWhenClicked) {
    auto& b = engine::ui::createButton(world, "breakit", canvas->object(), RectLayout::at({0.5f, 0.5f}, {}, {300, 100}));
    int runs = 0;
    b.onClick.addListener([&] { ++runs; });
    b.interactable = false;
    EXPECT_FALSE(b.click());
    b.object().setActive(false);
    // Interactable again, so the inactive object is the only reason left to refuse the click.
    b.interactable = true;
    EXPECT_FALSE(b.click());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(taps().empty());
}

TEST_F(UiControls, ImageFillAndOpacityStayInZeroToOne) {
    using namespace engine::ui;
    Image& img = createPanel(world, "loadingbar", canvas->object(), RectLayout::at({0, 0}, {}, {1000, 200}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> cases[] = {{0.4f / 0.8f, 0.5f}, {1.2f, 1}, {-0.1f, 0}, {nan, 0}};
    for (auto [set, expected] : cases) {
        img.setFillAmount(set);
        EXPECT_FLOAT_EQ(img.fillAmount(), expected);
        img.setOpacity(set);
        EXPECT_FLOAT_EQ(img.opacity(), expected);
    }

    img.type = ImageType::Filled;
    img.setFillAmount(0.25f);
    const Rect full{0, 0, 1000, 200};
    EXPECT_EQ(img.visibleRect(full), (Rect{0, 0, 250, 200}));
    img.fillOrigin = FillOrigin::RightOrBottom;
    EXPECT_EQ(img.visibleRect(full), (Rect{750, 0, 250, 200}));
    img.fillMethod = FillMethod::Vertical;
    // The origin is still RightOrBottom, so a vertical fill keeps the bottom quarter: 200 * 0.25 =
    // 50 high, starting at y 150. The texture part shrinks alike, which avoids squeezing the
    // picture.
    EXPECT_EQ(img.visibleRect(full), (Rect{0, 150, 1000, 50}));
    EXPECT_EQ(img.visibleUv(), (Rect{0, 0.75f, 1, 0.25f}));
    img.type = ImageType::Simple;
    EXPECT_EQ(img.visibleRect(full), full);
}

TEST_F(UiControls, OpacityTweenFadesAnImage) {
    auto& img = engine::ui::createPanel(world, "levelcomplete", canvas->object(), RectLayout::stretch());
    engine::tween::opacity(img, 0.1f, 2.0f);
    world.runFor(1.0, 1.0 / 60.0);
    // No ease is chosen here, so the half-way check accepts any value strictly between the two
    // ends.
    EXPECT_GT(img.opacity(), 0.1f);
    EXPECT_LT(img.opacity(), 1.0f);
    world.runFor(1.1, 1.0 / 60.0);
    EXPECT_NEAR(img.opacity(), 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(img.color().r, 1);
}

}  // namespace
