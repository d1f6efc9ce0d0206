// Screen: the size and orientation the backend reports, or the headless default.
#include "platform/screen.h"

#include <algorithm>

#include "engine_api/world.h"

namespace engine {

namespace {
// Keeps a screen's size, orientation and view area, and finds the screen to use: the world's
// Screen service if there is one, otherwise a single shared default. current also works without a
// world. setSize has to come before setViewArea, because it discards the view area and supplies
// the limits for the next one.
const Screen& headlessScreen() {
    static const Screen screen;
    return screen;
}
}  // namespace

const char* orientationName(ScreenOrientation orientation) {
    switch (orientation) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    }
    return "Unknown";
}

Screen::Screen(int width, int height, ScreenOrientation orientation) : orientation_(orientation) {
    setSize(width, height);
}

void Screen::setSize(int width, int height) {
    // At least 1, so that the upper limits width_ - 1 and height_ - 1 in setViewArea never fall
    // below 0.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    view_.reset();
}

void Screen::setViewArea(ScreenArea area) {
    ScreenArea a;
    a.x = std::clamp(area.x, 0, width_ - 1);
    a.y = std::clamp(area.y, 0, height_ - 1);
    // Uses the already clamped origin: on a width of 100, x 150 becomes 99 and leaves a width of
    // 1.
    a.width = std::clamp(area.width, 1, width_ - a.x);
    a.height = std::clamp(area.height, 1, height_ - a.y);
    view_ = a;
}

const Screen& Screen::of(const World& world) {
    const Screen* provided = world.service<Screen>();
    return provided ? *provided : headlessScreen();
}

const Screen& Screen::current() {
    const World* world = World::current();
    return world ? of(*world) : headlessScreen();
}

}  // namespace engine
