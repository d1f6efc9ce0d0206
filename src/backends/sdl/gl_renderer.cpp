// One frame of drawing: target, the draw list, 3D pass, UI pass, then the caches let go of what
// went away. At start, the languages whose texts the font cannot draw are logged.
#include "backends/sdl/gl_renderer.h"

#include <SDL.h>

#include "backends/sdl/game_area.h"
#include "backends/sdl/renderer_settings.h"
#include "engine/missing_glyphs.h"
#include "engine_api/localization.h"
#include "platform/screen.h"
#include "engine_api/settings.h"
#include "engine_api/ui_system.h"

namespace backends::sdl {

GlRenderer::GlRenderer(engine::World& world, const RendererOptions& options, OffscreenTarget* target)
    : world_(world), target_(target), fontPath_(options.fontPath), gl_(options.dialect, options.fontPath, world.log()),
      scene_(gl_), ui_(gl_) {
    const engine::Settings& s = world_.settings();
    if (s.has(kShadowsSetting.key)) scene_.lighting.shadows = s.value(kShadowsSetting);
    if (s.has(kShadowMapSizeSetting.key)) {
        const int size = s.value(kShadowMapSizeSetting);
        if (size >= 256 && size <= 4096)
            scene_.lighting.shadowMapSize = size;
        else
            world_.log().error(std::string("renderer: ") + kShadowMapSizeSetting.key + " " + std::to_string(size) +
                               " is outside 256 to 4096; using " + std::to_string(scene_.lighting.shadowMapSize));
    }
    systemId_ = world_.addSystem(engine::FramePhase::Render, [this] {
        if (enabled_) render();
    });
}

// Runs before the members are destroyed, so the world drops the callback holding this while they
// still exist.
GlRenderer::~GlRenderer() { world_.removeSystem(systemId_); }

void GlRenderer::logMissingGlyphs() {
    // Texts the font cannot draw would show as empty boxes: said once per language.
    engine::Localization* localization = world_.service<engine::Localization>();
    if (localization != nullptr && gl_.rasterizer.usable())
        engine::logMissingGlyphs(localization->table(), world_.log(), fontPath_,
                                 [this](char32_t c) { return gl_.rasterizer.provides(c); });
}

void GlRenderer::render() {
    gl_.counters.beginFrame();
    int width = 0, height = 0;
    if (target_) {
        target_->bind();
        width = target_->width();
        height = target_->height();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (window != nullptr) SDL_GL_GetDrawableSize(window, &width, &height);
        if (width <= 0 || height <= 0) {
            const engine::Screen& screen = engine::Screen::of(world_);
            width = screen.width();
            height = screen.height();
        }
    }
    // The world is drawn in its area of the surface (a landscape surface gets bars beside it),
    // then the UI over the whole surface.
    const GameArea area = gameArea(width, height);
    const int originY = height - area.y - area.height;  // GL counts rows from the bottom
    engine::buildSceneDrawList(world_, drawList_);
    scene_.draw(drawList_, area.width, area.height, area.x, originY);
    const int sceneDraws = gl_.counters.drawCalls;
    if (area.letterboxed) {
        glViewport(0, 0, width, height);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glScissor(0, 0, area.x, height);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(area.x + area.width, 0, width - area.x - area.width, height);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    if (const auto* ui = world_.service<engine::ui::UiSystem>()) ui_.draw(*ui, width, height, 0, 0);
    gl_.counters.uiDrawCalls = gl_.counters.drawCalls - sceneDraws;
    if (target_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.endFrame();
    ++frames_;
}

}  // namespace backends::sdl
