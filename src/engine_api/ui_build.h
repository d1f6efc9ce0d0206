// Builders for UI objects, as a scene file would lay them out: a canvas, panels, images,
// texts, buttons and sliders, each an object with a rectangle and its components.
#pragma once

#include <string>

#include "engine_api/math.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_graphics.h"

namespace engine {
class World;
class Object;
}  // namespace engine

namespace engine::ui {

/// Where a new UI object goes in its parent (see RectTransform).
struct RectLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};

    /// Fills the parent.
    static RectLayout stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {0, 0}}; }
    /// A fixed size at one anchor point of the parent, pivot at the same fraction of itself.
    static RectLayout at(Vec2 anchor, Vec2 position, Vec2 size) { return {anchor, anchor, anchor, position, size}; }
};

/// A root object with a Canvas of the given reference resolution (scaled with the screen).
Canvas& createCanvas(World& world, std::string name, Vec2 referenceResolution = {1080, 1920});
/// An object under `parent` with a RectTransform placed by `layout`.
RectTransform& createRect(World& world, std::string name, Object& parent, const RectLayout& layout);
/// A panel: a rectangle with a plain image of `color`.
Image& createPanel(World& world, std::string name, Object& parent, const RectLayout& layout,
                   Color color = {1, 1, 1, 1});
/// A text in its own rectangle.
Text& createText(World& world, std::string name, Object& parent, const RectLayout& layout, std::string text,
                 int fontSize = 48, TextAnchor alignment = TextAnchor::MiddleCenter);
/// A button: a rectangle with an image and a Button, and a child "Text" holding `label`
/// (none when the label is empty).
Button& createButton(World& world, std::string name, Object& parent, const RectLayout& layout,
                     std::string label = {}, Color color = {1, 1, 1, 1});
/// A horizontal slider: a background image, a child "Fill Area" stretched over it and its
/// child "Fill" (an image of `fillColor`) as the fill rectangle. Not interactable: it shows a value.
Slider& createSlider(World& world, std::string name, Object& parent, const RectLayout& layout, float minValue,
                     float maxValue, Color background = {0.2f, 0.2f, 0.2f, 1}, Color fillColor = {1, 1, 1, 1});

}  // namespace engine::ui
