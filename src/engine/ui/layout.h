// Placement of UI objects: the walk from a canvas down to an object, shared by the screen
// rectangle query and the UI system's drawing and hit-testing.
#pragma once

#include "engine_api/object.h"
#include "engine_api/ui_canvas.h"

namespace engine::ui::layout {

/// Maps a point of a child frame (canvas units) to screen pixels: p * scale + offset.
struct Mapping {
    Vec2 scale{1, 1};
    Vec2 offset;
    Rect apply(const Rect& r) const;
};

/// Where one UI object lies, and the frame its children are laid out in.
struct Placement {
    /// The object's rectangle in screen pixels.
    Rect screen;
    /// The object's size in canvas units (before scaling): the parent size of its children.
    Vec2 size;
    /// From the object's own frame (origin its top-left corner) to the screen.
    Mapping toScreen;
};

/// The placement of a canvas at the root of the UI for a screen of `screen` pixels.
Placement placeRoot(const Canvas& canvas, Vec2 screen);
/// The placement of `object` inside its parent's placement.
Placement placeChild(const Object& object, const Placement& parent);
/// The outermost canvas at or above `object`, or null.
Canvas* rootCanvasOf(const Object& object);

}  // namespace engine::ui::layout
