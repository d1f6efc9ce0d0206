// The renderer of a world: the 3D pass over the engine's draw list, then the UI pass on top, as a
// render system of the frame (phase 8), into the window or into an offscreen target.
#pragma once

#include <memory>
#include <string>

#include "backends/sdl/gl_resources.h"
#include "backends/sdl/offscreen_target.h"
#include "backends/sdl/scene_renderer.h"
#include "backends/sdl/ui_renderer.h"
#include "engine_api/scene_draw_list.h"
#include "engine_api/world.h"

namespace backends::sdl {

struct RendererOptions {
    GlDialect dialect = GlDialect::Desktop330;
    /// The font file texts are drawn with (the setting "ui.fontPath").
    std::string fontPath;
};

/// Draws a world. Made with the GL context current; it registers a render system with the
/// world and removes it when destroyed, so it must go before the world does. With a target it
/// draws there; without one into the window's framebuffer at the world's Screen size. It reads
/// the settings of rendererDefaults() (renderer_settings.h) from the world's settings when they
/// are there.
class GlRenderer {
public:
    /// Throws std::runtime_error when a shader does not build.
    GlRenderer(engine::World& world, const RendererOptions& options, OffscreenTarget* target = nullptr);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Logs, once per language of the world's text table, the characters the font has no glyph
    /// for (they would show as empty boxes). Asks the font for every character of every text,
    /// so a window calls it once its first frame is shown.
    void logMissingGlyphs();
    /// While off, the render system does nothing (fast-forwarding to a screenshot's moment).
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    /// Lists the scene (once) and draws it now, outside the frame (the render system calls this
    /// in phase 8).
    void render();
    /// Frames drawn so far.
    long framesDrawn() const { return frames_; }

    const SceneStats& sceneStats() const { return scene_.stats(); }
    /// Draw calls, state changes and programs of the last frame drawn.
    const GlCounters& counters() const { return gl_.counters; }
    /// The 3D draw list of the last frame drawn (its skins' vertex spans only until the world
    /// runs again).
    const engine::SceneDrawList& drawList() const { return drawList_; }
    int uiItemsDrawn() const { return ui_.itemsDrawn(); }
    SceneRenderer& scene() { return scene_; }
    GlResources& resources() { return gl_; }

private:
    engine::World& world_;
    OffscreenTarget* target_;
    std::string fontPath_;
    GlResources gl_;
    SceneRenderer scene_;
    UiRenderer ui_;
    engine::SceneDrawList drawList_;
    int systemId_ = 0;
    bool enabled_ = true;
    long frames_ = 0;
};

}  // namespace backends::sdl
