// The immediate-mode GUI: a button drawn in pixels for one frame is true only in the frame it
// is tapped, sits over every canvas, and is listed for the renderer.
#include "ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::Rect;
using engine::ui::RectLayout;
using uitest::UiWorld;

/// A close button at the top right, sized from the screen width in whole pixels.
class CloseButton final : public engine::ui::GuiComponent {
public:
    int presses = 0;
    int passes = 0;
    std::string label;
    engine::ui::GuiStyle style;

protected:
    void onGUI(engine::ui::Gui& gui) override {
        ++passes;
        const int w = static_cast<int>(gui.screenWidth());
        const Rect r{static_cast<float>(w - w / 12), 10, static_cast<float>(w / 15), static_cast<float>(w / 15)};
        if (gui.button(r, label, &style)) {
            ++presses;
            setEnabled(false);  // closing stops the GUI pass of this component
        }
    }
};

class UiGui : public UiWorld {
protected:
    UiGui() {
        closer = &world.createObject("ImageLoader").addComponent<CloseButton>();
        frame();
    }
    CloseButton* closer = nullptr;
};

TEST_F(UiGui, ButtonIsPlacedInPixelsAndListedForTheRenderer) {
    ASSERT_EQ(ui->immediateButtons().size(), 1u);
    EXPECT_EQ(ui->immediateButtons()[0].rect, (Rect{990, 10, 72, 72}));
    EXPECT_EQ(ui->immediateButtons()[0].name, "ImageLoader");
    EXPECT_FALSE(ui->immediateButtons()[0].tapped);

    screen.setSize(1000, 1600);
    frame();
    ASSERT_EQ(ui->immediateButtons().size(), 1u);
    EXPECT_EQ(ui->immediateButtons()[0].rect, (Rect{917, 10, 66, 66}));
}

TEST_F(UiGui, ButtonIsTrueOnlyInTheFrameItIsTapped) {
    closer->style = {};  // keep drawing after a press for this test
    struct Probe final : engine::ui::GuiComponent {
        std::vector<bool> results;
        void onGUI(engine::ui::Gui& gui) override { results.push_back(gui.button({0, 0, 100, 100}, "ok")); }
    };
    auto& probe = world.createObject("Probe").addComponent<Probe>();
    frame();
    tapAt({50, 50});
    frame();
    tapAt({150, 50});  // beside it
    EXPECT_EQ(probe.results, (std::vector<bool>{false, true, false, false}));
    ASSERT_EQ(taps().size(), 1u);
    EXPECT_EQ(taps()[0]["button"], "ok");
}

TEST_F(UiGui, TapOnTheCloseButtonReachesNothingUnderneath) {
    auto& under = engine::ui::createButton(world, "Under", canvas->object(), RectLayout::stretch());
    int underRuns = 0;
    under.onClick.addListener([&] { ++underRuns; });
    tapAt({1000, 40});
    EXPECT_EQ(closer->presses, 1);
    EXPECT_EQ(underRuns, 0);
    EXPECT_TRUE(world.input().pointerConsumed());

    // Disabled by its press, the component draws nothing more, and the canvas gets the taps.
    const int passes = closer->passes;
    tapAt({1000, 40});
    EXPECT_EQ(closer->passes, passes);
    EXPECT_TRUE(ui->immediateButtons().empty());
    EXPECT_EQ(underRuns, 1);
}

TEST_F(UiGui, PressOnTheCloseButtonDoesNotSteer) {
    in->pointer = {1000, 40};
    in->held = true;
    frame();
    EXPECT_TRUE(world.input().pointerConsumed());
    EXPECT_FALSE(world.input().getMouseButton(0));
    EXPECT_TRUE(ui->pointerOverUi());
}

TEST_F(UiGui, ScriptedTapNamesAnImmediateButtonByLabelOrObject) {
    in->namedTaps = {"ImageLoader"};
    frame();
    EXPECT_EQ(closer->presses, 1);

    closer->setEnabled(true);
    closer->label = "X";
    in->namedTaps = {"X"};
    frame();
    EXPECT_EQ(closer->presses, 2);
}

TEST_F(UiGui, InactiveGuiComponentsDrawNothing) {
    closer->object().setActive(false);
    const int passes = closer->passes;
    tapAt({1000, 40});
    EXPECT_EQ(closer->passes, passes);
    EXPECT_EQ(closer->presses, 0);
    EXPECT_TRUE(ui->immediateButtons().empty());
}

}  // namespace
