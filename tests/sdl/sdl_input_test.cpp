// SDL events through the input source into a running world: mouse and touch presses, drags
// on the "Mouse X" axis, taps that reach the UI first, focus and minimise changes, resizes
// that the Screen and the camera follow, and the request to quit.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_window.h"
#include "engine_api/camera.h"
#include "engine_api/engine.h"
#include "platform/screen.h"
#include "engine_api/ui.h"
#include "test_world.h"

namespace sdltest {
namespace {

using engine::Vec2;

/// What the game saw of the input, frame by frame.
class Probe : public engine::Component {
public:
    // One record is added per world step, so a record holds what a component could see during that
    // frame. The down and up edges have to be copied at that moment, because the next step
    // replaces them.
    struct Seen {
        bool held = false, down = false, up = false;
        float axis = 0;
        std::size_t taps = 0;
    };
    std::vector<Seen> frames;
    std::vector<bool> focus, pause;

protected:
    void update() override {
        const engine::Input& in = world().input();
        frames.push_back({in.getMouseButton(0), in.getMouseButtonDown(0), in.getMouseButtonUp(0), in.getAxis("Mouse X"),
                          in.screenTaps().size()});
    }
    void onApplicationFocus(bool f) override { focus.push_back(f); }
    void onApplicationPause(bool p) override { pause.push_back(p); }
};

class SdlInputTest : public ::testing::Test {
protected:
    // The window is exactly 9:16, which the portrait column in the resize test relies on. Finger
    // positions are fractions of this size, so 0.5 across is pixel 180 and 0.25 down is pixel 160.
    static constexpr int kWidth = 360, kHeight = 640;

    // The parts are built in order of dependence: the window first, then the world that is given
    // the window's Screen, then the input source made from the window, and last the UI and the
    // probe that live on the world.
    void SetUp() override {
        backends::sdl::WindowOptions o;
        o.hidden = true;
        o.width = kWidth;
        o.height = kHeight;
        o.vsync = false;
        window = std::make_unique<backends::sdl::SdlWindow>(o);
        world.open();
        world->provide<engine::Screen>(&window->screen());
        // A sensitivity other than 1 makes a missing or doubled scaling visible: 50 pixels of drag
        // must read as 25, not 50 or 100.
        world->input().setSensitivity(0.5f);
        auto source = std::make_unique<backends::sdl::SdlInput>(*window);
        // The world takes ownership of the source on the next line, so the plain pointer is taken
        // before the move. It is valid only until the world is reset.
        input = source.get();
        world->setInputSource(std::move(source));
        ui = std::make_unique<engine::ui::UiSystem>(*world);
        probe = &world->createObject("Probe").addComponent<Probe>();
        // Events of the window's own making (shown, moved, ...) are not part of the tests.
        SDL_PumpEvents();
        // Pumping first moves what the system has pending into SDL's queue, so that the flush can
        // drop it. Without this a stray focus or resize event could turn up in the first frame of
        // a test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // One frame runs before each test and its record is thrown away, so the tests count from
        // an empty list. Only frames is cleared; focus and pause keep whatever they hold.
        frame();
        probe->frames.clear();
    }
    // This is the reverse of the order in SetUp. The UI was built on the world, and the world
    // holds a plain pointer to the window's Screen and a source made from the window, so the
    // window has to go last.
    void TearDown() override {
        ui.reset();
        world.reset();
        window.reset();
    }

    void frame() { world->step(1.0 / 60.0); }
    // Needs at least one frame() since SetUp cleared the list, as back() on an empty vector is
    // undefined. The reference does not survive the next frame(), which may reallocate the vector.
    const Probe::Seen& last() const { return probe->frames.back(); }

    // SDL copies the event into its queue, so a caller may change and push the same variable
    // again. A result of 1 means queued; 0 means an event filter dropped it and a negative value
    // is an error. A failed ASSERT leaves only this helper, and the calling test runs on.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The default id 0 stands for an ordinary mouse. Passing SDL_TOUCH_MOUSEID instead marks the
    // event as one SDL derived from a touch.
    void mouseButton(bool down, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window->id();
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // The relative motion is passed separately and is not worked out from earlier positions, so
    // callers keep the two consistent: from 100 to 140 is given as 40. The mouse id stays 0, that
    // of an ordinary mouse.
    void mouseMove(int x, int y, int xrel) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window->id();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        push(e);
    }
    // Positions and dx are fractions of the window, as SDL reports touches, not pixels. The
    // default device 1 is simply an id different from SDL_MOUSE_TOUCHID, which marks touches SDL
    // derives from the mouse.
    void finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.dx = dx;
        push(e);
    }
    // The two data fields carry the new width and height for a size change. The other kinds used
    // here have no data and leave them at 0.
    void windowEvent(Uint8 kind, int w = 0, int h = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->id();
        e.window.event = kind;
        e.window.data1 = w;
        e.window.data2 = h;
        push(e);
    }

    std::unique_ptr<backends::sdl::SdlWindow> window;
    testworld::TestWorld world;
    std::unique_ptr<engine::ui::UiSystem> ui;
    backends::sdl::SdlInput* input = nullptr;
    Probe* probe = nullptr;
};

TEST_F(SdlInputTest, HeldMouseDragDrivesTheAxisAndIsNoTap) {
    mouseButton(true, 100, 300);
    frame();
    EXPECT_TRUE(last().held);
    EXPECT_TRUE(last().down);
    EXPECT_FLOAT_EQ(last().axis, 0);

    mouseMove(140, 300, 40);
    // Both motions are queued before a single frame, so their distances must add up: 40 + 10 = 50
    // pixels, times 0.5 gives an axis of 25. The pointer takes the later position.
    mouseMove(150, 302, 10);
    frame();
    EXPECT_TRUE(last().held);
    EXPECT_FLOAT_EQ(last().axis, 50 * 0.5f) << "pixels times the sensitivity";
    EXPECT_EQ(world->input().pointerPosition(), (Vec2{150, 302}));

    frame();
    EXPECT_TRUE(last().held) << "held across frames without events";
    EXPECT_FLOAT_EQ(last().axis, 0) << "no motion, no axis";

    // The release is 50 pixels to the right of the press at (100, 300), which is why it counts as
    // the end of a drag and yields no tap.
    mouseButton(false, 150, 302);
    frame();
    EXPECT_FALSE(last().held);
    EXPECT_TRUE(last().up);
    EXPECT_EQ(last().taps, 0u) << "a drag is not a tap";
}

// The motion carries 30 pixels, which would read as an axis of 15 during a press. With no button
// held the axis stays 0 while the position is still updated.
TEST_F(SdlInputTest, MotionWithoutAPressMovesThePointerOnly) {
    mouseMove(200, 100, 30);
    frame();
    EXPECT_FALSE(last().held);
    EXPECT_FLOAT_EQ(last().axis, 0);
    EXPECT_EQ(world->input().pointerPosition(), (Vec2{200, 100}));
}

TEST_F(SdlInputTest, ClickOnAButtonGoesToTheUiAndDoesNotSteer) {
    auto& canvas = engine::ui::createCanvas(*world, "Canvas");
    auto& button = engine::ui::createButton(*world, "Start", canvas.object(),
                                            engine::ui::RectLayout::at({0.5f, 0.5f}, {}, {400, 200}), "START");
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });
    // The centre comes from the layout itself, so the click hits the button without pixel
    // positions written into the test.
    const Vec2 c = engine::ui::screenRect(button.object(), {kWidth, kHeight}).center();

    mouseButton(true, static_cast<int>(c.x), static_cast<int>(c.y));
    frame();
    EXPECT_FALSE(last().held) << "a press that starts on the UI belongs to it";
    // A small wobble during the press must still count as a click on the button. If the game owned
    // this press, the 3 pixels would show up as an axis of 1.5.
    mouseMove(static_cast<int>(c.x) + 3, static_cast<int>(c.y), 3);
    frame();
    EXPECT_FLOAT_EQ(last().axis, 0);
    mouseButton(false, static_cast<int>(c.x) + 3, static_cast<int>(c.y));
    frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(last().up);
}

TEST_F(SdlInputTest, QuickClickWithinOneFrameStillTaps) {
    mouseButton(true, 40, 500);
    // Both events are handled in the same step. The two edges are reported together, while held
    // shows the state after the last event and so is already false.
    mouseButton(false, 41, 500);
    frame();
    EXPECT_TRUE(last().down);
    EXPECT_TRUE(last().up);
    EXPECT_FALSE(last().held);
    EXPECT_EQ(last().taps, 1u) << "a tap on nothing goes on to the game";
}

TEST_F(SdlInputTest, FingerIsThePointerAndItsMouseEchoIsIgnored) {
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    // If this echo were taken as a press of its own, the pointer would jump to (10, 10) instead of
    // staying at the finger's (180, 160).
    mouseButton(true, 10, 10, SDL_TOUCH_MOUSEID);  // what SDL makes up from the touch
    frame();
    EXPECT_TRUE(last().held);
    EXPECT_EQ(world->input().pointerPosition(), (Vec2{kWidth * 0.5f, kHeight * 0.25f}));

    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger does not take over
    finger(SDL_FINGERMOTION, 8, 0.95f, 0.9f, 0.05f);
    // Only finger 7 may count: 0.1 of 360 pixels is 36, times 0.5 gives 18. Finger 8 would add
    // another 9 and the mouse motion below another 20, so either one leaking in changes the sum.
    finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f, 0.1f);
    mouseMove(50, 10, 40);
    frame();
    EXPECT_FLOAT_EQ(last().axis, 0.1f * kWidth * 0.5f);

    mouseButton(false, 10, 10, SDL_TOUCH_MOUSEID);
    frame();
    EXPECT_TRUE(last().held) << "only the finger's own release ends the press";
    // Finger 8 has not been lifted, yet the press ends here: the remaining finger does not inherit
    // it. Finger 7 moved 36 pixels on the way, so its release is no tap.
    finger(SDL_FINGERUP, 7, 0.6f, 0.25f);
    frame();
    EXPECT_FALSE(last().held);
    EXPECT_EQ(last().taps, 0u);
}

TEST_F(SdlInputTest, TouchesMadeUpFromTheMouseAreNotASecondPress) {
    // The touch carries SDL's id for touches derived from the mouse. It has to be dropped, since
    // the real mouse event already stands for the same press.
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID);
    frame();
    EXPECT_FALSE(last().held);
    mouseButton(true, 180, 320);
    frame();
    EXPECT_TRUE(last().held) << "the mouse itself still presses";
}

TEST_F(SdlInputTest, FingerTapReachesTheUi) {
    auto& canvas = engine::ui::createCanvas(*world, "Canvas");
    auto& button = engine::ui::createButton(*world, "Next", canvas.object(),
                                            engine::ui::RectLayout::at({0.5f, 0.75f}, {}, {400, 200}), "NEXT");
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });
    finger(SDL_FINGERDOWN, 3, 0.5f, 0.75f);
    frame();
    finger(SDL_FINGERUP, 3, 0.5f, 0.75f);
    frame();
    EXPECT_EQ(clicks, 1);
}

// Three events are queued for one frame. The loss of focus and the minimising are of different
// kinds and both arrive at once; the regained focus is a second change of the same kind and is
// held back until the next frame.
TEST_F(SdlInputTest, FocusAndMinimiseReachTheHooksOneChangePerFrame) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_EQ(probe->focus, (std::vector<bool>{false}));
    EXPECT_EQ(probe->pause, (std::vector<bool>{true}));
    frame();
    EXPECT_EQ(probe->focus, (std::vector<bool>{false, true})) << "the second change waits a frame, it is not lost";

    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frame();
    EXPECT_EQ(probe->pause, (std::vector<bool>{true, false}));
    windowEvent(SDL_WINDOWEVENT_RESTORED);  // restored from maximised, not from minimised
    frame();
    EXPECT_EQ(probe->pause, (std::vector<bool>{true, false}));
}

TEST_F(SdlInputTest, PhoneBackgroundAndForegroundArePauses) {
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    push(e);
    frame();
    // The event variable is used again with only its type changed, which works because push takes
    // a copy.
    e.type = SDL_APP_DIDENTERFOREGROUND;
    push(e);
    frame();
    EXPECT_EQ(probe->pause, (std::vector<bool>{true, false}));
}

// No release event is ever sent here, so the press has to end because of the focus change alone.
// The pointer did not move either, yet this forced release must not be reported as a tap.
TEST_F(SdlInputTest, LosingFocusReleasesAHeldPointer) {
    mouseButton(true, 100, 100);
    frame();
    ASSERT_TRUE(last().held);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_FALSE(last().held);
    EXPECT_EQ(last().taps, 0u);
}

TEST_F(SdlInputTest, ClosingTheWindowAsksToQuit) {
    EXPECT_FALSE(input->quitRequested());
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    frame();
    EXPECT_TRUE(input->quitRequested());
}

TEST_F(SdlInputTest, QuitEventAsksToQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    frame();
    EXPECT_TRUE(input->quitRequested());
}

TEST_F(SdlInputTest, ResizeIsFollowedByScreenOrientationCameraAndLayout) {
    auto& cam = world->createObject("Camera").addComponent<engine::Camera>();
    EXPECT_FLOAT_EQ(cam.aspect(), static_cast<float>(kWidth) / kHeight);
    EXPECT_TRUE(engine::Screen::of(*world).isPortrait());

    // The real window is resized and the matching event is queued by hand, so the step is sure to
    // find a size change whose numbers agree with the window.
    SDL_SetWindowSize(window->handle(), 360, 720);
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 360, 720);
    frame();
    const engine::Screen& s = engine::Screen::of(*world);
    EXPECT_EQ(s.width(), 360);
    EXPECT_EQ(s.height(), 720);
    EXPECT_FLOAT_EQ(cam.aspect(), 0.5f);
    EXPECT_EQ(ui->screenSize(), (Vec2{360, 720}));
    // Reading the flag also clears it, so one resize is reported to one caller once. The second
    // resize below sets it again.
    EXPECT_TRUE(input->takeResized());
    EXPECT_FALSE(input->takeResized());

    // Turned wide, the game holds portrait: the world in a 9:16 column the window's height, in
    // the middle; the UI covers the whole window at the column's scale.
    SDL_SetWindowSize(window->handle(), 640, 360);
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360);
    frame();
    EXPECT_EQ(s.width(), 640);
    EXPECT_EQ(s.height(), 360);
    // A 9:16 column 360 high would be 202.5 wide, which becomes 203. The left edge is (640 - 203)
    // / 2 = 218 in whole pixels. The camera's aspect follows the rounded width, so it is 203/360
    // and not exactly 9/16.
    EXPECT_EQ(s.viewArea(), (engine::ScreenArea{(640 - 203) / 2, 0, 203, 360}));
    EXPECT_EQ(s.orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_FLOAT_EQ(cam.aspect(), 203.0f / 360.0f);
    EXPECT_EQ(ui->screenSize(), (Vec2{640, 360}));
    EXPECT_EQ(ui->scaleBasis(), (Vec2{360, 640}));
    EXPECT_EQ(window->gameArea().x, (640 - 203) / 2);
    EXPECT_TRUE(input->takeResized());
}

TEST_F(SdlInputTest, EscapeAndThePhonesBackButtonAreTheBackActionOncePerPress) {
    // Each call queues one key press, runs one frame and returns what that frame reported, so the
    // four calls below are four separate frames. A repeat other than 0 is how SDL marks the events
    // of a key kept down.
    auto key = [this](SDL_Keycode sym, Uint8 repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window->id();
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        push(e);
        frame();
        return world->input().backPressed();
    };
    EXPECT_TRUE(key(SDLK_ESCAPE, 0));
    EXPECT_FALSE(key(SDLK_ESCAPE, 1)) << "a held key repeating is not another back";
    EXPECT_TRUE(key(SDLK_AC_BACK, 0));
    EXPECT_FALSE(key(SDLK_a, 0));
    frame();
    EXPECT_FALSE(world->input().backPressed()) << "only in the frame of the press";
}

}  // namespace
}  // namespace sdltest
