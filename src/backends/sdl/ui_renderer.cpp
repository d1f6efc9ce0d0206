// UI drawing: every item becomes a quad in the batch; texts are placed in their rectangles by
// their alignment and snapped to whole pixels so they stay crisp.
#include "backends/sdl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine_api/texture.h"

#include "backends/sdl/gl_math.h"

namespace backends::sdl {

using engine::ui::Rect;
using engine::ui::TextAnchor;

void UiRenderer::draw(const engine::ui::UiSystem& ui, int width, int height, int originX, int originY) {
    items_ = 0;
    glViewport(originX, originY, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.sprite.use();
    // The UI is laid out for the UI system's screen size; stretch that over the framebuffer.
    const engine::Vec2 layout = ui.screenSize();
    gl_.sprite.set("uViewProjection", Mat4::orthoPixels(layout.x, layout.y));
    for (const engine::ui::UiDrawItem& item : ui.drawList()) {
        if (item.color.a <= 0) continue;
        if (item.kind == engine::ui::UiDrawItem::Kind::Image)
            image(item);
        else
            text(item.text, item.rect, item.fontSizePixels, item.alignment, item.color);
        ++items_;
    }
    for (const engine::ui::ImmediateButton& b : ui.immediateButtons()) {
        immediateButton(b);
        ++items_;
    }
    gl_.batch.flush();
    glDisable(GL_BLEND);
}

void UiRenderer::image(const engine::ui::UiDrawItem& item) {
    const Rect& r = item.visible;
    if (r.width <= 0 || r.height <= 0) return;
    if (item.cornerRadius >= 1 && !item.sprite) {
        roundedRect(r, item.cornerRadius, item.color);
        return;
    }
    GLuint texture = gl_.textures.white();
    UvRect uv;
    if (item.sprite && item.sprite->texture()) {
        texture = gl_.textures.get(item.sprite->texture());
        // The item's part is in fractions of the sprite from its top-left; textures count
        // from the bottom-left.
        const engine::Vec2 lo = item.sprite->uvMin(), hi = item.sprite->uvMax();
        uv.u0 = lo.x + item.uv.x * (hi.x - lo.x);
        uv.u1 = lo.x + item.uv.xMax() * (hi.x - lo.x);
        uv.v0 = hi.y - item.uv.y * (hi.y - lo.y);
        uv.v1 = hi.y - item.uv.yMax() * (hi.y - lo.y);
    }
    gl_.batch.addRect(texture, r.x, r.y, r.width, r.height, uv, item.color);
}

void UiRenderer::text(const std::string& content, const Rect& rect, int pixelSize, TextAnchor alignment,
                      engine::Color color) {
    if (content.empty() || pixelSize <= 0) return;
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const LineAlign align = column == 0 ? LineAlign::Left : column == 1 ? LineAlign::Center : LineAlign::Right;
    const int wrap = std::max(1, static_cast<int>(std::floor(rect.width)));
    // A text longer than its box is drawn smaller until it fits, never cut or spilt over.
    const int fit = std::max(1, static_cast<int>(std::ceil(rect.height)));
    const GlText* t = gl_.texts.get(content, pixelSize, wrap, align, fit);
    if (!t) return;
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - w) * 0.5f : rect.xMax() - w;
    float y = row == 0 ? rect.y : row == 1 ? rect.y + (rect.height - h) * 0.5f : rect.yMax() - h;
    x = std::round(x);
    y = std::round(y);
    // Light letters get a soft dark shadow so they stay readable over a bright scene.
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    if (luminance > 0.6f) {
        const float offset = std::max(1.0f, std::round(static_cast<float>(pixelSize) / 22.0f));
        gl_.batch.addRect(t->texture, x + offset, y + offset, w, h, t->uv, {0, 0, 0, 0.4f * color.a});
    }
    gl_.batch.addRect(t->texture, x, y, w, h, t->uv, color);
}

void UiRenderer::roundedRect(const Rect& r, float radius, engine::Color color) {
    if (!disc_) {
        constexpr int kSide = 64;
        std::vector<engine::Rgba8> pixels(static_cast<std::size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - kSide / 2.0f, dy = static_cast<float>(y) + 0.5f - kSide / 2.0f;
                const float edge = std::clamp(kSide / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                pixels[static_cast<std::size_t>(y) * kSide + x] = {255, 255, 255, static_cast<std::uint8_t>(edge * 255)};
            }
        disc_ = engine::Texture::create(kSide, kSide, std::move(pixels));
        if (!disc_) return;
    }
    const float k = std::round(std::min({radius, r.width / 2, r.height / 2}));
    const GLuint white = gl_.textures.white(), disc = gl_.textures.get(disc_);
    // The middle column full height, and the two sides between the corners.
    gl_.batch.addRect(white, r.x + k, r.y, r.width - 2 * k, r.height, {}, color);
    gl_.batch.addRect(white, r.x, r.y + k, k, r.height - 2 * k, {}, color);
    gl_.batch.addRect(white, r.xMax() - k, r.y + k, k, r.height - 2 * k, {}, color);
    // The corners: each a quarter of the disc, its round side outwards.
    gl_.batch.addRect(disc, r.x, r.y, k, k, {0, 1, 0.5f, 0.5f}, color);
    gl_.batch.addRect(disc, r.xMax() - k, r.y, k, k, {0.5f, 1, 1, 0.5f}, color);
    gl_.batch.addRect(disc, r.x, r.yMax() - k, k, k, {0, 0.5f, 0.5f, 0}, color);
    gl_.batch.addRect(disc, r.xMax() - k, r.yMax() - k, k, k, {0.5f, 0.5f, 1, 0}, color);
}

void UiRenderer::immediateButton(const engine::ui::ImmediateButton& b) {
    const Rect& r = b.rect;
    if (r.width <= 0 || r.height <= 0) return;
    const auto& bg = b.style.normal.background;
    if (bg && bg->texture()) {
        engine::ui::UiDrawItem item;
        item.visible = r;
        item.sprite = bg;
        item.color = {1, 1, 1, 1};
        image(item);
    } else {
        // The look of a plain immediate-mode button: a dark box with a lighter edge.
        const engine::Color edge{0.62f, 0.62f, 0.66f, 0.95f}, fill{0.16f, 0.16f, 0.18f, 0.88f};
        const float e = std::clamp(std::min(r.width, r.height) * 0.04f, 1.0f, 3.0f);
        const GLuint white = gl_.textures.white();
        gl_.batch.addRect(white, r.x, r.y, r.width, r.height, {}, edge);
        gl_.batch.addRect(white, r.x + e, r.y + e, r.width - 2 * e, r.height - 2 * e, {}, fill);
    }
    text(b.text, r, b.style.fontSize, b.style.alignment, b.style.normal.textColor);
}

}  // namespace backends::sdl
