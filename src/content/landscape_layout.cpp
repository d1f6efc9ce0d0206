// LandscapeLayout: swaps listed UI objects between their upright and their wide-screen rectangles.
#include "content/landscape_layout.h"

#include "engine_api/ui_canvas.h"
#include "engine_api/ui_system.h"
#include "engine_api/world.h"

namespace content {

namespace {
engine::ui::RectLayout layoutOf(const engine::ui::RectTransform& rt) {
    return {rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition(), rt.sizeDelta};
}
}  // namespace

void LandscapeLayout::add(engine::Object& object, const engine::ui::RectLayout& landscape) {
    places_.push_back({{&object, landscape}, {}, false});
    // Forgets the applied shape, so the next update with a UI system places the whole list again,
    // including an object added after the screen settled.
    shape_ = 0;
}

void LandscapeLayout::update() {
    const auto* ui = world().service<engine::ui::UiSystem>();
    if (!ui) return;
    const engine::Vec2 screen = ui->screenSize();
    // A square screen counts as upright: 800 by 800 gives 1, 801 by 800 gives 2.
    const int shape = screen.x > screen.y ? 2 : 1;
    if (shape == shape_) return;
    shape_ = shape;
    for (Kept& k : places_) {
        engine::Object* o = k.place.object.get();
        auto* rt = o ? o->getComponent<engine::ui::RectTransform>() : nullptr;
        if (!rt) continue;
        // Read once, before the first set below; a later read could take the landscape rectangle
        // for the upright one and lose the way back.
        if (!k.known) {
            k.portrait = layoutOf(*rt);
            k.known = true;
        }
        const engine::ui::RectLayout& l = shape == 2 ? k.place.landscape : k.portrait;
        rt->set(l.anchorMin, l.anchorMax, l.pivot, l.position, l.size);
    }
}

}  // namespace content
