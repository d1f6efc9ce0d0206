// Builders for UI objects: a canvas, rectangles, panels, texts, buttons and sliders.
#include "engine_api/ui_build.h"

#include "engine_api/object.h"
#include "engine_api/world.h"

namespace engine::ui {

namespace {
// Builds UI objects in layers: a rectangle is an object with a placed RectTransform, a panel adds
// an Image to it, and buttons and sliders add their control to a panel. Each builder returns the
// component it is named for, and the world's registry owns the object behind it. Apart from the
// canvas, everything needs an existing parent object.
void place(RectTransform& rt, const RectLayout& l) { rt.set(l.anchorMin, l.anchorMax, l.pivot, l.position, l.size); }
}  // namespace

Canvas& createCanvas(World& world, std::string name, Vec2 referenceResolution) {
    Object& o = world.createObject(std::move(name));
    Canvas& c = o.addComponent<Canvas>();
    c.referenceResolution = referenceResolution;
    return c;
}

RectTransform& createRect(World& world, std::string name, Object& parent, const RectLayout& layout) {
    Object& o = world.createObject(std::move(name), &parent);
    RectTransform& rt = o.addComponent<RectTransform>();
    place(rt, layout);
    return rt;
}

Image& createPanel(World& world, std::string name, Object& parent, const RectLayout& layout, Color color) {
    RectTransform& rt = createRect(world, std::move(name), parent, layout);
    Image& img = rt.object().addComponent<Image>();
    img.setColor(color);
    return img;
}

Text& createText(World& world, std::string name, Object& parent, const RectLayout& layout, std::string text,
                 int fontSize, TextAnchor alignment) {
    RectTransform& rt = createRect(world, std::move(name), parent, layout);
    Text& t = rt.object().addComponent<Text>();
    t.setFontSize(fontSize);
    t.alignment = alignment;
    t.raycastTarget = false;  // a label never takes a tap from what it sits on
    // Set last, and traced as a text change unless the world is building or the text is empty.
    t.setText(std::move(text));
    return t;
}

Button& createButton(World& world, std::string name, Object& parent, const RectLayout& layout, std::string label,
                     Color color) {
    Image& img = createPanel(world, std::move(name), parent, layout, color);
    Button& b = img.object().addComponent<Button>();
    // An empty label leaves the button without a text child.
    if (!label.empty())
        createText(world, "Text", img.object(), RectLayout::stretch(), std::move(label), 48, TextAnchor::MiddleCenter)
            .setColor({0, 0, 0, 1});
    return b;
}

Slider& createSlider(World& world, std::string name, Object& parent, const RectLayout& layout, float minValue,
                     float maxValue, Color background, Color fillColor) {
    Image& bg = createPanel(world, std::move(name), parent, layout, background);
    Object& root = bg.object();
    // The fill gets its own parent area because the slider moves the fill's anchors, which are
    // fractions of that parent.
    RectTransform& area = createRect(world, "Fill Area", root, RectLayout::stretch());
    Image& fill = createPanel(world, "Fill", area.object(), RectLayout::stretch(), fillColor);
    Slider& s = root.addComponent<Slider>();
    // Built as a display; a caller that wants the slider interactable has to switch this on.
    s.interactable = false;
    // Linked before the range and value are set, so both calls already redraw the fill.
    s.setFillRect(fill.object().getComponent<RectTransform>());
    s.setRange(minValue, maxValue);
    // With swapped ends such as 10 and 0, the range becomes 0 to 10 and the slider starts at 10,
    // the first argument.
    s.setValueWithoutNotify(minValue);
    return s;
}

}  // namespace engine::ui
