// Canvas scaling and anchored-rectangle layout, from the canvas down to one object.
#include <cmath>
#include <vector>

#include "engine/ui/layout.h"
#include "engine_api/object.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_system.h"
#include "engine_api/world.h"

namespace engine::ui {

// Turns a screen size into a canvas scale, and anchors, pivots and local scales into pixel
// rectangles. scaleFor gives the screen pixels per canvas unit; sizeFor divides the screen by it,
// and placeRoot uses both to make the first Placement. screenRect then applies placeChild down the
// chain of parents, because a child's rectangle needs its parent's size and mapping first. Nothing
// is stored between queries, so changed anchors or positions show in the next one.
float Canvas::scaleFor(Vec2 screen) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float rw = screen.x / referenceResolution.x;
    const float rh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(rw, rh);
        case ScreenMatchMode::Shrink: return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blending in log space keeps the factor symmetric: twice as wide and half as tall at a
    // match of 0.5 gives 1, not 1.25.
    const float match = clamp01(matchWidthOrHeight);
    return std::exp2(lerp(std::log2(rw), std::log2(rh), match));
}

Vec2 Canvas::sizeFor(Vec2 screen) const {
    const float s = scaleFor(screen);
    return {std::max(0.0f, screen.x) / s, std::max(0.0f, screen.y) / s};
}

// The anchored position has no field of its own: it is the x and y of the object's local position,
// so moving the object moves its rectangle.
Vec2 RectTransform::anchoredPosition() const {
    const Vec3 p = object().localPosition();
    return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    const Vec3 old = object().localPosition();
    object().setLocalPosition({p.x, p.y, old.z});
}

void RectTransform::set(Vec2 anchorMinValue, Vec2 anchorMaxValue, Vec2 pivotValue, Vec2 position, Vec2 size) {
    anchorMin = anchorMinValue;
    anchorMax = anchorMaxValue;
    pivot = pivotValue;
    sizeDelta = size;
    setAnchoredPosition(position);
}

// The anchor doubles as the pivot, so the rectangle's matching corner or edge sits there. In a
// parent 800 wide, anchor x 1, position x -10 and width 100 give a left edge of 800 - 10 - 100 =
// 690.
void RectTransform::setAnchored(Vec2 anchor, Vec2 position, Vec2 size) { set(anchor, anchor, anchor, position, size); }

void RectTransform::setStretch() { set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

Rect RectTransform::localRect(Vec2 parentSize) const {
    const float minX = anchorMin.x * parentSize.x, maxX = anchorMax.x * parentSize.x;
    const float minY = anchorMin.y * parentSize.y, maxY = anchorMax.y * parentSize.y;
    // sizeDelta is added to the anchor span: anchors 0 to 1 in a parent 800 wide with a delta of
    // -20 give 780. A delta that would make the size negative gives 0.
    const float w = std::max(0.0f, maxX - minX + sizeDelta.x);
    const float h = std::max(0.0f, maxY - minY + sizeDelta.y);
    const Vec2 pos = anchoredPosition();
    // The pivot sits at the anchors' reference point (the same fraction of the span) plus the
    // anchored position.
    const float pivotX = minX + (maxX - minX) * pivot.x + pos.x;
    const float pivotY = minY + (maxY - minY) * pivot.y + pos.y;
    return {pivotX - w * pivot.x, pivotY - h * pivot.y, w, h};
}

Canvas* canvasOf(const Object& object) { return object.getComponentInParent<Canvas>(); }

Rect screenRect(const Object& object, Vec2 screen) {
    Canvas* root = layout::rootCanvasOf(object);
    if (!root) return {};
    std::vector<const Object*> chain;
    // The root canvas's own object stays out of the chain, since placeRoot places it; asking for
    // that object therefore gives the whole screen.
    for (const Object* o = &object; o != &root->object(); o = o->parent()) chain.push_back(o);
    layout::Placement p = layout::placeRoot(*root, screen);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = layout::placeChild(**it, p);
    return p.screen;
}

namespace layout {

Rect Mapping::apply(const Rect& r) const {
    const float x0 = r.x * scale.x + offset.x, x1 = r.xMax() * scale.x + offset.x;
    const float y0 = r.y * scale.y + offset.y, y1 = r.yMax() * scale.y + offset.y;
    // A negative scale swaps the corners, hence the minimum and absolute difference: x 10, width
    // 20 at scale -1 maps to -10 and -30, giving x -30, width 20.
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

Placement placeRoot(const Canvas& canvas, Vec2 screen) {
    // The world's UI takes its scale from the view area and spreads over the whole screen; a
    // canvas laid out for another size (no UI system, or a size given by the caller) scales
    // by that size.
    Vec2 basis = screen;
    if (const auto* ui = canvas.world().service<UiSystem>(); ui && ui->screenSize() == screen) basis = ui->scaleBasis();
    const float s = canvas.scaleFor(basis);
    Placement p;
    p.screen = {0, 0, std::max(0.0f, screen.x), std::max(0.0f, screen.y)};
    p.size = {std::max(0.0f, screen.x) / s, std::max(0.0f, screen.y) / s};
    p.toScreen = {{s, s}, {0, 0}};
    return p;
}

Placement placeChild(const Object& object, const Placement& parent) {
    Rect local;
    Vec2 pivot{0.5f, 0.5f};
    if (const RectTransform* rt = object.getComponent<RectTransform>()) {
        local = rt->localRect(parent.size);
        pivot = rt->pivot;
    } else {
        // Without a RectTransform the object takes its parent's full size, shifted by its local
        // position, and scales about its centre.
        const Vec3 lp = object.localPosition();
        local = {lp.x, lp.y, parent.size.x, parent.size.y};
    }
    const Vec3 ls = object.localScale();
    const Vec2 scale{ls.x, ls.y};
    // Scaling must leave this point in place: x 100, width 200, pivot 0.5 and scale 0.5 put it at
    // 200 and the scaled left edge at 150.
    const Vec2 pivotPoint{local.x + pivot.x * local.width, local.y + pivot.y * local.height};
    // Own frame -> parent frame: scaled about the pivot. Then the parent's frame -> screen.
    const Vec2 ownOffset{pivotPoint.x + (local.x - pivotPoint.x) * scale.x,
                         pivotPoint.y + (local.y - pivotPoint.y) * scale.y};
    Placement p;
    // Kept unscaled, because children receive the scale through toScreen; scaling the size as well
    // would apply it twice.
    p.size = {local.width, local.height};
    p.toScreen.scale = {scale.x * parent.toScreen.scale.x, scale.y * parent.toScreen.scale.y};
    p.toScreen.offset = {ownOffset.x * parent.toScreen.scale.x + parent.toScreen.offset.x,
                         ownOffset.y * parent.toScreen.scale.y + parent.toScreen.offset.y};
    p.screen = p.toScreen.apply({0, 0, local.width, local.height});
    return p;
}

Canvas* rootCanvasOf(const Object& object) {
    Canvas* found = nullptr;
    // Goes on to the top instead of stopping at the first canvas, so a nested canvas gives way to
    // the one above it.
    for (const Object* o = &object; o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) found = c;
    return found;
}

}  // namespace layout
}  // namespace engine::ui
