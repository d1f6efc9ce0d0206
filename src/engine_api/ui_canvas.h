// UI layout: screen rectangles, the canvas with its reference resolution and scaling rule, and
// rectangles anchored to their parent that resolve to screen pixels for a given screen size.
#pragma once

#include "engine_api/component.h"
#include "engine_api/math.h"

namespace engine {
class Object;
}

namespace engine::ui {

/// A rectangle in screen pixels: origin at the top-left corner of the screen, x to the right,
/// y downwards (the same frame as `Input::pointerPosition`).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// True when `p` lies inside; the left and top edges are inside, the right and bottom ones
    /// are not, so an empty rectangle (a panel scaled to 0) contains nothing.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// How a canvas turns its reference resolution into a scale factor for a screen.
enum class ScaleMode {
    ConstantPixelSize,    ///< `Canvas::scaleFactor` as set, whatever the screen
    ScaleWithScreenSize,  ///< scaled from the reference resolution by `screenMatchMode`
};

/// How a screen-scaled canvas picks its factor when the screen's shape differs from the reference.
enum class ScreenMatchMode {
    MatchWidthOrHeight,  ///< blends the width and height ratios (logarithmically) by `matchWidthOrHeight`
    Expand,              ///< the smaller ratio: the whole reference area stays on screen
    Shrink,              ///< the larger ratio: the reference area covers the screen
};

/// The root of a piece of screen UI. Its object covers the whole screen; the objects below it
/// are laid out in canvas units (reference pixels) and multiplied by the scale factor.
/// A disabled canvas (or one on an inactive object) draws nothing and blocks no tap. A canvas
/// below another canvas is laid out like any other object there (only a disabled one matters:
/// it hides what is under it).
class Canvas : public Component {
public:
    /// The screen size the layout was designed for, in reference pixels.
    Vec2 referenceResolution{1080, 1920};
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 follows the width ratio, 1 the height ratio, values between blend them.
    float matchWidthOrHeight = 0;
    /// The factor used by ConstantPixelSize.
    float scaleFactor = 1;
    /// Canvases with a higher order are drawn over (and hit before) lower ones; ties keep
    /// creation order, the newer on top.
    int sortingOrder = 0;

    /// Screen pixels per canvas unit for a screen of `screen` pixels. A screen or reference
    /// size with a non-positive side, or a non-positive constant factor, gives 1.
    float scaleFor(Vec2 screen) const;
    /// The canvas area in canvas units (the screen divided by the scale factor).
    Vec2 sizeFor(Vec2 screen) const;
};

/// A rectangle anchored to its parent's rectangle, on an object under a canvas.
///
/// The anchors are fractions of the parent's rectangle, (0, 0) its top-left and (1, 1) its
/// bottom-right corner. With both anchors at one point the rectangle has the size `sizeDelta`
/// and its pivot sits `anchoredPosition` away from that point; with the anchors apart the
/// rectangle stretches with the parent and `sizeDelta` is added to the span between them.
/// Values are in canvas units.
///
/// The anchored position is the object's local position (x, y; z is unused), so transform
/// tweens move UI objects. The object's local scale (x, y) scales the rectangle and its
/// children about the pivot; rotation is not applied to UI. An object under a canvas without
/// a RectTransform fills its parent, offset by its local position and scaled by its local scale.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of the rectangle that `anchoredPosition` places and scaling keeps still,
    /// as a fraction of the rectangle ((0, 0) top-left).
    Vec2 pivot{0.5f, 0.5f};
    /// Size added to the span between the anchors (the whole size when the anchors meet).
    Vec2 sizeDelta{100, 100};

    /// The pivot's offset from the anchors' reference point (the object's local x, y).
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    /// Places the rectangle in one call.
    void set(Vec2 anchorMinValue, Vec2 anchorMaxValue, Vec2 pivotValue, Vec2 position, Vec2 size);
    /// Fixed size around one anchor point of the parent (pivot at the same fraction of itself).
    void setAnchored(Vec2 anchor, Vec2 position, Vec2 size);
    /// Fills the parent, inset by nothing.
    void setStretch();

    /// The rectangle in the parent's frame (canvas units, origin the parent's top-left corner)
    /// for a parent of size `parentSize`, before the object's scale.
    Rect localRect(Vec2 parentSize) const;
};

/// The screen rectangle, in pixels, of an object under a canvas for a screen of `screen` pixels,
/// following anchors, pivots and scales from the canvas down. An object that is not under a
/// canvas resolves to an empty rectangle at the origin.
Rect screenRect(const Object& object, Vec2 screen);

/// The nearest canvas at or above `object`, or null.
Canvas* canvasOf(const Object& object);

}  // namespace engine::ui
