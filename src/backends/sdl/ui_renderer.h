// The UI pass, over the 3D picture: the canvases' draw list (panels, images with fill and
// opacity, slider parts, texts, buttons) and then the immediate-mode buttons on top.
#pragma once

#include "backends/sdl/gl_resources.h"
#include "engine_api/ui_system.h"

namespace backends::sdl {

class UiRenderer {
public:
    explicit UiRenderer(GlResources& gl) : gl_(gl) {}

    /// Draws `ui`'s draw list and immediate-mode buttons in screen pixels of a `width` ×
    /// `height` framebuffer.
    void draw(const engine::ui::UiSystem& ui, int width, int height);
    /// Items drawn in the last frame.
    int itemsDrawn() const { return items_; }

private:
    void image(const engine::ui::UiDrawItem& item);
    void text(const std::string& text, const engine::ui::Rect& rect, int pixelSize, engine::ui::TextAnchor alignment,
              engine::Color color);
    void immediateButton(const engine::ui::ImmediateButton& button);

    GlResources& gl_;
    int items_ = 0;
};

}  // namespace backends::sdl
