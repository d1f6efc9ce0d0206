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
    /// Draws into the `width` × `height` pixels whose lower-left corner is at (`originX`, `originY`).
    void draw(const engine::ui::UiSystem& ui, int width, int height, int originX = 0, int originY = 0);
    /// Items drawn in the last frame.
    int itemsDrawn() const { return items_; }

private:
    void image(const engine::ui::UiDrawItem& item);
    /// A plain-colour rectangle with rounded corners: three strips and four quarters of a disc.
    void roundedRect(const engine::ui::Rect& r, float radius, engine::Color color);
    void text(const std::string& text, const engine::ui::Rect& rect, int pixelSize, engine::ui::TextAnchor alignment,
              engine::Color color);
    void immediateButton(const engine::ui::ImmediateButton& button);

    GlResources& gl_;
    int items_ = 0;
    std::shared_ptr<const engine::Texture> disc_;  // a white disc with a soft edge, made once
};

}  // namespace backends::sdl
