// One frame of drawing: target, the draw list, 3D pass, UI pass, then the caches let go of what
// went away. At start, the languages whose texts the font cannot draw are logged.
#include "backends/sdl/gl_renderer.h"

#include "backends/sdl/renderer_settings.h"
#include "engine/missing_glyphs.h"
#include "engine_api/localization.h"
#include "platform/screen.h"
#include "engine_api/settings.h"
#include "engine_api/ui_system.h"

namespace backends::sdl {

GlRenderer::GlRenderer(engine::World& world, const RendererOptions& options, OffscreenTarget* target)
    : world_(world), target_(target), gl_(options.dialect, options.fontPath, world.log()), scene_(gl_), ui_(gl_) {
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
    // Texts the font cannot draw would show as empty boxes: said once, at start, per language.
    engine::Localization* localization = world_.service<engine::Localization>();
    if (localization != nullptr && gl_.rasterizer.usable())
        engine::logMissingGlyphs(localization->table(), world_.log(), options.fontPath,
                                 [this](char32_t c) { return gl_.rasterizer.provides(c); });
    systemId_ = world_.addSystem(engine::FramePhase::Render, [this] {
        if (enabled_) render();
    });
}

GlRenderer::~GlRenderer() { world_.removeSystem(systemId_); }

void GlRenderer::render() {
    int width = 0, height = 0;
    if (target_) {
        target_->bind();
        width = target_->width();
        height = target_->height();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const engine::Screen& screen = engine::Screen::of(world_);
        width = screen.width();
        height = screen.height();
    }
    engine::buildSceneDrawList(world_, drawList_);
    scene_.draw(drawList_, width, height);
    if (const auto* ui = world_.service<engine::ui::UiSystem>()) ui_.draw(*ui, width, height);
    if (target_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.endFrame();
    ++frames_;
}

}  // namespace backends::sdl
