// The scrolling row: a drag belongs to the list when the press went down on it, so a drag that
// starts elsewhere (or a tap on an icon) does not scroll.
#include "promo/icon_scroll_list.h"

#include <algorithm>

#include "engine_api/input.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_system.h"
#include "engine_api/world.h"

namespace {
engine::Vec2 screenSizeOf(const engine::World& world) {
    const auto* ui = world.service<engine::ui::UiSystem>();
    return ui ? ui->screenSize() : engine::Vec2{1, 1};
}
// The size canvases take their scale from (see UiSystem::scaleBasis).
engine::Vec2 scaleBasisOf(const engine::World& world) {
    const auto* ui = world.service<engine::ui::UiSystem>();
    return ui ? ui->scaleBasis() : engine::Vec2{1, 1};
}
}  // namespace

float IconScrollList::viewportWidth() const {
    const engine::Vec2 screen = screenSizeOf(world());
    const engine::ui::Canvas* canvas = engine::ui::canvasOf(object());
    const float scale = canvas ? canvas->scaleFor(scaleBasisOf(world())) : 1.0f;
    return engine::ui::screenRect(object(), screen).width / (scale > 0 ? scale : 1.0f);
}

float IconScrollList::minimumOffset() const {
    const engine::Object* row = content.get();
    const std::size_t n = row ? row->childCount() : 0;
    const float rowWidth = n == 0 ? 0 : padding * 2 + static_cast<float>(n) * cellWidth +
                                            static_cast<float>(n - 1) * spacing;
    return std::min(0.0f, viewportWidth() - rowWidth);
}

void IconScrollList::setScrollOffset(float offset) { offset_ = std::clamp(offset, minimumOffset(), 0.0f); }

void IconScrollList::update() {
    const engine::Input& input = world().input();
    // The UI takes a press that goes down on a blocking element; while it holds that press the
    // pointer still moves, and a press that went down on this list drags it.
    if (input.pointerConsumed()) {
        const engine::Vec2 pointer = input.pointerPosition();
        if (!pressSeen_) {
            pressSeen_ = true;
            dragging_ = engine::ui::screenRect(object(), screenSizeOf(world())).contains(pointer);
            lastX_ = pointer.x;
        }
        if (dragging_) {
            const engine::ui::Canvas* canvas = engine::ui::canvasOf(object());
            const float scale = canvas ? canvas->scaleFor(scaleBasisOf(world())) : 1.0f;
            setScrollOffset(offset_ + (pointer.x - lastX_) / (scale > 0 ? scale : 1.0f));
            lastX_ = pointer.x;
        }
    } else {
        pressSeen_ = dragging_ = false;
    }
    layOut();
}

void IconScrollList::layOut() {
    engine::Object* row = content.get();
    if (row == nullptr) return;
    offset_ = std::clamp(offset_, minimumOffset(), 0.0f);
    float x = offset_ + padding + cellWidth * 0.5f;
    for (engine::Object* icon : row->children()) {
        if (auto* rect = icon->getComponent<engine::ui::RectTransform>()) {
            rect->anchorMin = rect->anchorMax = {0, 0.5f};
            rect->pivot = {0.5f, 0.5f};
            rect->setAnchoredPosition({x, 0});
        }
        x += cellWidth + spacing;
    }
}
