// Cameras and the screen: the main camera lookup, camera switches in the trace, aspect ratio
// from the screen, drawing order, and the screen's size and orientation.
#include <cmath>

#include <gtest/gtest.h>

#include "test_world.h"
#include "engine_api/camera.h"
#include "engine_api/object.h"
#include "platform/screen.h"

using namespace engine;

namespace {

// Reads the camera lines of the trace, in order, as pairs of object name and whether the camera
// came on.
std::vector<std::pair<std::string, bool>> switches(const World& w) {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& l : const_cast<World&>(w).trace().linesOf("camera"))
        out.emplace_back(l["obj"].get<std::string>(), l["on"].get<bool>());
    return out;
}

}  // namespace

TEST(Camera, MainIsTheTaggedCameraOrElseTheFirstOne) {
    auto w = testworld::makeWorld();
    EXPECT_EQ(Camera::main(*w), nullptr);
    auto& closeUp = w->createObject("mycamera").addComponent<Camera>();
    EXPECT_EQ(Camera::main(*w), &closeUp);  // no tagged camera: the first one that is on

    Object& rigCam = w->createObject("Main Camera");
    rigCam.setTag("MainCamera");
    auto& main = rigCam.addComponent<Camera>();
    // The tag wins over creation order: mycamera was made first and is still on.
    EXPECT_EQ(Camera::main(*w), &main);
    EXPECT_EQ(Camera::main(), &main);  // through the current world

    // Switching off the component and hiding its object each take the tagged camera out of the
    // lookup, which then falls back to the untagged one.
    main.setEnabled(false);
    EXPECT_EQ(Camera::main(*w), &closeUp);
    main.setEnabled(true);
    rigCam.setActive(false);
    EXPECT_EQ(Camera::main(*w), &closeUp);
    closeUp.object().setActive(false);
    EXPECT_EQ(Camera::main(*w), nullptr);
}

TEST(Camera, SwitchesAreTracedButDestructionIsNot) {
    auto w = testworld::makeWorld();
    Object& close = w->createObject("mycamera");
    // The object is hidden before the camera is added, so adding the camera must not write a line.
    close.setActive(false);
    auto& cam = close.addComponent<Camera>();
    EXPECT_TRUE(switches(*w).empty());  // a hidden camera has not come on

    close.setActive(true);
    cam.setEnabled(false);
    cam.setEnabled(true);
    // The step gives the world its turn to carry out the removal before the trace is read. The
    // camera is on at that moment, yet no closing "off" line is expected.
    w->destroy(close);
    w->step(testworld::kStep);
    const std::vector<std::pair<std::string, bool>> want = {{"mycamera", true}, {"mycamera", false}, {"mycamera", true}};
    EXPECT_EQ(switches(*w), want);
}

TEST(Camera, CamerasOfALoadedSceneComeOn) {
    auto w = testworld::makeWorld();
    // The second object has camera in its name but no Camera component, so it adds no line to the
    // trace.
    w->registerScene(2, "game", [](World& world) {
        world.createObject("Main Camera").addComponent<Camera>();
        world.createObject("levelfailcamera").setActive(false);
    });
    w->loadSceneNow(2);
    const std::vector<std::pair<std::string, bool>> want = {{"Main Camera", true}};
    EXPECT_EQ(switches(*w), want);
    w->loadSceneNow(2);  // the old camera goes with its scene, quietly; the new one comes on
    // One line from each load. Had the removal of the old camera been traced, there would be
    // three.
    EXPECT_EQ(switches(*w).size(), 2u);
    EXPECT_TRUE(switches(*w).back().second);
}

TEST(Camera, AspectFollowsTheScreenUnlessFixed) {
    auto w = testworld::makeWorld();
    auto& cam = w->createObject("cam").addComponent<Camera>();
    EXPECT_FLOAT_EQ(cam.aspect(), 540.0f / 960.0f);  // headless default

    Screen screen(1920, 1080, ScreenOrientation::LandscapeLeft);
    w->provide<Screen>(&screen);
    EXPECT_FLOAT_EQ(cam.aspect(), 16.0f / 9.0f);
    // The camera's rectangle scales the screen's shape: 16/9 times 0.5/1 gives 8/9.
    cam.setRect({0, 0, 0.5f, 1});
    EXPECT_FLOAT_EQ(cam.aspect(), 8.0f / 9.0f);
    cam.setAspect(1);
    EXPECT_FLOAT_EQ(cam.aspect(), 1);
    // Neither a negative ratio nor NaN replaces the fixed value of 1.
    cam.setAspect(-2);
    cam.setAspect(std::nanf(""));
    EXPECT_FLOAT_EQ(cam.aspect(), 1);
    // Back to following the screen, with the half-width rectangle still in force: 1000/1000 times
    // 0.5 gives 0.5.
    cam.resetAspect();
    screen.setSize(1000, 1000);
    EXPECT_FLOAT_EQ(cam.aspect(), 0.5f);
}

// On a wide screen the world is drawn in a tall column: cameras take its shape, the screen keeps
// its size, and a new size gives the whole screen back to the view.
TEST(Camera, AspectFollowsTheScreensViewArea) {
    auto w = testworld::makeWorld();
    auto& cam = w->createObject("cam").addComponent<Camera>();
    Screen screen(1280, 720, ScreenOrientation::Portrait);
    w->provide<Screen>(&screen);
    // A 9:16 column in the middle of the screen: 720 * 9 / 16 = 405 wide, and (1280 - 405) / 2 =
    // 437.5, rounded down, is its left edge.
    screen.setViewArea({437, 0, 405, 720});
    EXPECT_EQ(screen.width(), 1280);
    EXPECT_FLOAT_EQ(cam.aspect(), 405.0f / 720.0f);
    cam.setRect({0.15f, 0, 0.7f, 0.5f});
    // The rectangle is a share of the view area, not of the whole screen: 0.5625 * 0.7 / 0.5 =
    // 0.7875.
    EXPECT_FLOAT_EQ(cam.aspect(), 405.0f / 720.0f * 0.7f / 0.5f);
    // Clipped to the screen, at least a pixel each way.
    screen.setViewArea({1200, -5, 500, 0});
    // From x = 1200 only 1280 - 1200 = 80 of the 500 pixels fit, y is raised from -5 to 0, and the
    // height of 0 becomes 1.
    EXPECT_EQ(screen.viewArea(), (ScreenArea{1200, 0, 80, 1}));
    screen.setSize(640, 360);
    EXPECT_EQ(screen.viewArea(), (ScreenArea{0, 0, 640, 360}));
}

TEST(Camera, SettingsStayUsable) {
    auto w = testworld::makeWorld();
    auto& cam = w->createObject("cam").addComponent<Camera>();
    // Too wide an angle is held at 179, while NaN leaves the last value in place.
    cam.setFieldOfView(500);
    EXPECT_FLOAT_EQ(cam.fieldOfView(), 179);
    cam.setFieldOfView(std::nanf(""));
    EXPECT_FLOAT_EQ(cam.fieldOfView(), 179);
    EXPECT_TRUE(cam.setClipPlanes(0.1f, 500));
    // A near plane of 0, a far plane no farther than the near one, and NaN are each refused. A
    // refused call changes neither plane, so the values read below are still those of the accepted
    // call.
    EXPECT_FALSE(cam.setClipPlanes(0, 10));
    EXPECT_FALSE(cam.setClipPlanes(5, 5));
    EXPECT_FALSE(cam.setClipPlanes(1, std::nanf("")));
    EXPECT_FLOAT_EQ(cam.nearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(cam.farClipPlane(), 500);
    // Starting at 0.8, only 0.2 of the width of 0.5 fits. The y of -1 becomes 0, and the height of
    // 0 is raised to 0.01, so the rectangle is never empty.
    cam.setRect({0.8f, -1, 0.5f, 0});
    const ViewportRect r = cam.rect();
    EXPECT_FLOAT_EQ(r.x, 0.8f);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.width, 0.2f);  // kept on screen
    EXPECT_FLOAT_EQ(r.height, 0.01f);
}

TEST(Camera, AllCamerasAreInDrawingOrder) {
    auto w = testworld::makeWorld();
    auto& overlay = w->createObject("overlay").addComponent<Camera>();
    overlay.setDepth(5);
    auto& main = w->createObject("main").addComponent<Camera>();
    main.setDepth(-1);
    auto& second = w->createObject("second").addComponent<Camera>();
    second.setDepth(-1);
    auto& off = w->createObject("off").addComponent<Camera>();
    off.setEnabled(false);
    // Lower depth comes first, and equal depths keep the order of creation, so main precedes
    // second at -1. The overlay was made first but comes last with depth 5. The disabled camera is
    // left out.
    const std::vector<Camera*> want = {&main, &second, &overlay};
    EXPECT_EQ(Camera::allCameras(*w), want);
}

TEST(Screen, SizeAndOrientation) {
    const Screen headless;
    EXPECT_EQ(headless.width(), 540);
    EXPECT_EQ(headless.height(), 960);
    EXPECT_TRUE(headless.isPortrait());
    // Sizes below one pixel are raised to 1, which keeps the aspect ratio's division away from
    // zero.
    Screen s(0, -5, ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(s.width(), 1);
    EXPECT_EQ(s.height(), 1);
    EXPECT_FALSE(s.isPortrait());  // only upright portrait counts as portrait

    const std::pair<ScreenOrientation, const char*> names[] = {
        {ScreenOrientation::Portrait, "Portrait"},
        {ScreenOrientation::PortraitUpsideDown, "PortraitUpsideDown"},
        {ScreenOrientation::LandscapeLeft, "LandscapeLeft"},
        {ScreenOrientation::LandscapeRight, "LandscapeRight"},
    };
    for (auto [o, name] : names) EXPECT_STREQ(orientationName(o), name);

    auto w = testworld::makeWorld();
    // The addresses are compared: with no screen provided, the world and the global lookup share
    // one and the same default object.
    EXPECT_EQ(&Screen::of(*w), &Screen::current());
    Screen phone(1080, 2340, ScreenOrientation::Portrait);
    w->provide<Screen>(&phone);
    EXPECT_EQ(&Screen::of(*w), &phone);
    // The provided screen is also found without naming the world, through the current one.
    EXPECT_EQ(Screen::current().height(), 2340);
}
