// Taps reach the top-most UI element under them, run its button once, and never steer;
// taps on nothing, hidden panels and see-through graphics go on to the game.
#include "ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::RectLayout;
using uitest::UiWorld;

/// Reads the pointer the way steering does, every frame.
class SteerProbe final : public engine::Component {
public:
    bool held = false;
    float axis = 0;
    int framesHeld = 0;

protected:
    void update() override {
        held = world().input().getMouseButton(0);
        axis = world().input().getAxis("Mouse X");
        if (held) ++framesHeld;
    }
};

class UiTaps : public UiWorld {
protected:
    UiTaps() {
        probe = &world.createObject("Runner").addComponent<SteerProbe>();
        start = &engine::ui::createButton(world, "starttoplay", canvas->object(),
                                          RectLayout::at({0.5f, 1}, {0, -100}, {400, 200}), "TAP TO PLAY");
        start->onClick.addPersistentListener([this] { ++starts; });
        frame();  // start hooks
    }

    // The start button covers x 340..740, y 1620..1820 on the 1080 x 1920 screen.
    static constexpr Vec2 onStart{540, 1700};
    static constexpr Vec2 offEverything{540, 400};

    SteerProbe* probe = nullptr;
    engine::ui::Button* start = nullptr;
    int starts = 0;
};

TEST_F(UiTaps, TapOnAButtonRunsItOnceAndDoesNotSteer) {
    // The finger goes down on the button, moves a little and lifts: the press and the tap arrive.
    in->pointer = onStart;
    in->held = true;
    in->motionX = 30;
    in->screenTaps.push_back(onStart);
    frame();
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(probe->held);
    EXPECT_FLOAT_EQ(probe->axis, 0);
    EXPECT_TRUE(ui->pointerOverUi());
    ASSERT_EQ(taps().size(), 1u);
    EXPECT_EQ(taps()[0]["button"], "starttoplay");

    // Still held and dragged off the button: the press stays the UI's until it is released.
    in->pointer = offEverything;
    in->motionX = 50;
    frame();
    EXPECT_FALSE(probe->held);
    EXPECT_FLOAT_EQ(probe->axis, 0);
    in->held = false;
    frame();
    EXPECT_EQ(starts, 1);

    // A new press on the track steers.
    in->held = true;
    in->motionX = 20;
    frame();
    EXPECT_TRUE(probe->held);
    EXPECT_GT(probe->axis, 0);
    EXPECT_FALSE(ui->pointerOverUi());
}

TEST_F(UiTaps, TapsOutsideHitNothingAndSteer) {
    in->pointer = offEverything;
    in->held = true;
    in->motionX = 10;
    in->screenTaps.push_back(offEverything);
    in->screenTaps.push_back({339, 1700});  // one pixel left of the button
    in->screenTaps.push_back({540, 1820});  // the bottom edge is outside
    frame();
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(taps().empty());
    EXPECT_TRUE(probe->held);
    EXPECT_GT(probe->axis, 0);
    EXPECT_EQ(ui->raycast(offEverything), nullptr);
}

TEST_F(UiTaps, PressStartingOnTheUiDoesNotSteerEvenBeforeItsTap) {
    in->pointer = onStart;
    in->held = true;
    for (int i = 0; i < 3; ++i) {
        in->motionX = 15;
        frame();
    }
    EXPECT_EQ(probe->framesHeld, 0);
    EXPECT_EQ(starts, 0);  // a press alone is not a tap
}

struct BlockCase {
    const char* what;
    void (*arrange)(engine::ui::Image& cover);
    bool blocks;
};

TEST_F(UiTaps, OnlyShownRaycastTargetsBlock) {
    const BlockCase cases[] = {
        {"active cover", [](engine::ui::Image&) {}, true},
        {"inactive panel", [](engine::ui::Image& c) { c.object().setActive(false); }, false},
        {"inactive parent", [](engine::ui::Image& c) { c.object().parent()->setActive(false); }, false},
        {"image disabled", [](engine::ui::Image& c) { c.setEnabled(false); }, false},
        {"not a raycast target", [](engine::ui::Image& c) { c.raycastTarget = false; }, false},
        {"invisible but a target", [](engine::ui::Image& c) { c.setOpacity(0); }, true},
        {"scaled shut", [](engine::ui::Image& c) { c.object().setLocalScale({1, 0, 1}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& group = engine::ui::createRect(world, "Group", canvas->object(), RectLayout::stretch());
        auto& cover = engine::ui::createPanel(world, "spclitem", group.object(), RectLayout::stretch(), {0, 0, 0, 0.5f});
        c.arrange(cover);
        const int before = starts;
        tapAt(onStart);
        EXPECT_EQ(starts - before, c.blocks ? 0 : 1);
        EXPECT_EQ(world.input().pointerConsumed(), true);  // the button or the cover took it
        world.destroyImmediate(group.object());
    }
}

TEST_F(UiTaps, TopMostElementDecides) {
    using namespace engine::ui;
    int nexts = 0, retries = 0;
    // Two overlapping buttons: the later sibling is drawn over the earlier one.
    Button& next = createButton(world, "NEXT", canvas->object(), RectLayout::at({0.5f, 0.5f}, {0, 0}, {400, 200}));
    Button& retry = createButton(world, "retry", canvas->object(), RectLayout::at({0.5f, 0.5f}, {100, 0}, {400, 200}));
    next.onClick.addListener([&] { ++nexts; });
    retry.onClick.addListener([&] { ++retries; });
    tapAt({400, 960});  // only NEXT
    tapAt({600, 960});  // both: retry is on top
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(retries, 1);

    // A canvas of higher order covers both, whatever its creation order.
    Canvas& overlay = createCanvas(world, "Overlay");
    overlay.sortingOrder = 5;
    createPanel(world, "Toast", overlay.object(), RectLayout::at({0.5f, 0.5f}, {0, 0}, {1080, 100}));
    canvas->sortingOrder = 10;  // ...until the first canvas is raised above it
    tapAt({600, 960});
    EXPECT_EQ(retries, 2);
    canvas->sortingOrder = 0;
    tapAt({600, 960});
    EXPECT_EQ(retries, 2);
    EXPECT_EQ(ui->raycast({600, 960})->name(), "Toast");
}

TEST_F(UiTaps, TapOnAButtonsLabelOrIconReachesTheButton) {
    using namespace engine::ui;
    auto& icon = createPanel(world, "Icon", start->object(), RectLayout::at({0, 0}, {0, 0}, {100, 100}));
    EXPECT_EQ(ui->buttonAt({350, 1630}), start);
    EXPECT_EQ(ui->raycast({350, 1630}), &icon.object());
    tapAt({350, 1630});
    EXPECT_EQ(starts, 1);
}

TEST_F(UiTaps, NonInteractableButtonSwallowsTheTap) {
    start->interactable = false;
    tapAt(onStart);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(taps().empty());
    EXPECT_TRUE(world.input().pointerConsumed());
}

TEST_F(UiTaps, NamedTapsRunTheActiveButtonOfThatName) {
    // An inactive button of the same name comes first in creation order and is skipped.
    auto& stale = engine::ui::createButton(world, "nothanks", canvas->object(), RectLayout::stretch());
    int staleRuns = 0, runs = 0;
    stale.onClick.addListener([&] { ++staleRuns; });
    stale.object().setActive(false);
    auto& live = engine::ui::createButton(world, "nothanks", canvas->object(), RectLayout::at({0, 0}, {}, {10, 10}));
    live.onClick.addListener([&] { ++runs; });

    in->namedTaps = {"nothanks", "starttoplay", "no-such-button"};
    frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(staleRuns, 0);
    EXPECT_EQ(starts, 1);
    ASSERT_EQ(taps().size(), 2u);
    EXPECT_EQ(taps()[0]["button"], "nothanks");
    EXPECT_EQ(taps()[1]["button"], "starttoplay");
    bool logged = false;
    for (const auto& l : world.trace().linesOf("log"))
        if (l.value("msg", "").find("\"no-such-button\"") != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(world.input().pointerConsumed());  // scripted taps involve no pointer
}

TEST_F(UiTaps, ActionsMayTearDownTheUiTheyCameFrom) {
    // The first tap's action destroys the button a second tap of the same frame lands on.
    auto& other = engine::ui::createButton(world, "Other", canvas->object(), RectLayout::at({0, 0}, {}, {200, 200}));
    int otherRuns = 0;
    other.onClick.addListener([&] { ++otherRuns; });
    engine::Object* otherObject = &other.object();
    start->onClick.addListener([&] { world.destroyImmediate(*otherObject); });
    in->screenTaps = {onStart, {100, 100}};
    frame();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(otherRuns, 0);
}

TEST_F(UiTaps, ActionsRunInTheInputPhaseBeforeThisFramesUpdates) {
    struct Reader final : engine::Component {
        const bool* started = nullptr;
        bool sawStartedInUpdate = false;
        void update() override { sawStartedInUpdate = *started; }
    };
    bool runStarted = false;
    engine::FramePhase phase = engine::FramePhase::SceneLoad;
    start->onClick.addListener([&] {
        runStarted = true;
        phase = world.phase();
    });
    auto& reader = world.createObject("Reader").addComponent<Reader>();
    reader.started = &runStarted;
    frame();  // reader's start hook
    tapAt(onStart);
    EXPECT_EQ(phase, engine::FramePhase::Input);
    EXPECT_TRUE(reader.sawStartedInUpdate);
}

}  // namespace
