// The screen the game draws on: size in pixels and orientation. The backend that owns the window
// or the phone's display keeps one Screen up to date and provides it to the world.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

class World;

/// How the device is held. Names follow the platform's own orientation names.
enum class ScreenOrientation {
    /// Upright portrait: the home edge at the bottom.
    Portrait,
    /// Portrait turned half a turn.
    PortraitUpsideDown,
    /// Landscape, turned a quarter turn anticlockwise from portrait.
    LandscapeLeft,
    /// Landscape, turned a quarter turn clockwise from portrait.
    LandscapeRight,
};

/// The orientation's platform name: "Portrait", "PortraitUpsideDown", "LandscapeLeft" or
/// "LandscapeRight" (for log lines).
const char* orientationName(ScreenOrientation orientation);

/// The orientation with that platform name (as `orientationName` writes it), or nothing.
inline std::optional<ScreenOrientation> orientationFromName(std::string_view name) {
    if (name == "Portrait") return ScreenOrientation::Portrait;
    if (name == "PortraitUpsideDown") return ScreenOrientation::PortraitUpsideDown;
    if (name == "LandscapeLeft") return ScreenOrientation::LandscapeLeft;
    if (name == "LandscapeRight") return ScreenOrientation::LandscapeRight;
    return std::nullopt;
}

/// True for the two portrait orientations (the screen is taller than wide when held so).
inline bool isPortraitShape(ScreenOrientation orientation) {
    return orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
}

/// A rectangle of the screen in pixels, from its top-left corner.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

/// The screen's size in pixels, its orientation, and the part of it the 3D view is drawn in.
///
/// Backend contract: the windowed backend owns one Screen, calls `setSize` whenever the drawable
/// size changes and `setOrientation` when the device turns, and registers it with
/// `World::provide<Screen>`. Without a provided Screen the world reads the headless default:
/// 540 by 960 pixels, portrait. Main thread only.
class Screen {
public:
    /// Default width of the headless screen in pixels.
    static constexpr int kHeadlessWidth = 540;
    /// Default height of the headless screen in pixels.
    static constexpr int kHeadlessHeight = 960;

    /// The headless default: 540 by 960 pixels, portrait.
    Screen() = default;
    /// A screen of the given size and orientation (sizes below 1 pixel become 1).
    Screen(int width, int height, ScreenOrientation orientation);

    /// Width in pixels (at least 1).
    int width() const { return width_; }
    /// Height in pixels (at least 1).
    int height() const { return height_; }
    /// Width divided by height.
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    /// How the device is held now.
    ScreenOrientation orientation() const { return orientation_; }
    /// True only for upright portrait; upside-down portrait counts as not portrait.
    bool isPortrait() const { return orientation_ == ScreenOrientation::Portrait; }

    /// Sets the size in pixels; values below 1 are raised to 1 (a minimised window). The view
    /// area goes back to the whole screen.
    void setSize(int width, int height);
    /// Where the 3D view is drawn: the whole screen unless `setViewArea` narrowed it (a column
    /// of a wide screen, so the world keeps the tall shape it is made for). The UI covers the
    /// whole screen either way.
    ScreenArea viewArea() const { return view_ ? *view_ : ScreenArea{0, 0, width_, height_}; }
    /// Sets the view area, clipped to the screen (at least 1 pixel each way).
    void setViewArea(ScreenArea area);
    /// Sets the orientation.
    void setOrientation(ScreenOrientation orientation) { orientation_ = orientation; }
    /// Turns the device: sets the orientation and swaps width and height when the current
    /// shape does not fit it (a portrait orientation on a wide screen, or the reverse).
    void turnTo(ScreenOrientation orientation) {
        const bool tall = height_ > width_, wide = width_ > height_;
        if ((isPortraitShape(orientation) && wide) || (!isPortraitShape(orientation) && tall)) {
            const int w = width_;
            width_ = height_;
            height_ = w;
            view_.reset();
        }
        orientation_ = orientation;
    }

    /// The screen provided to `world`, or the headless default when none was provided.
    static const Screen& of(const World& world);
    /// The screen of `World::current()`, or the headless default when there is no world.
    static const Screen& current();

private:
    int width_ = kHeadlessWidth;
    int height_ = kHeadlessHeight;
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    std::optional<ScreenArea> view_;
};

}  // namespace engine
