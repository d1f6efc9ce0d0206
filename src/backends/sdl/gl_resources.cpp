// Program builds and cache set-up for the renderer.
#include "backends/sdl/gl_resources.h"

#include <stdexcept>

#include "backends/sdl/gl_shaders.h"

namespace backends::sdl {

// The three programs, handed to the driver one after another before any is waited for, so that
// the driver may build them side by side and the renderer waits once rather than at every step.
struct StartedPrograms {
    GlProgram::Started surface, sprite, depth;
};

namespace {

StartedPrograms startPrograms(GlDialect dialect) {
    return {GlProgram::start(dialect, shaders::kSurfaceVertex, shaders::kSurfaceFragment),
            GlProgram::start(dialect, shaders::kSpriteVertex, shaders::kSpriteFragment),
            GlProgram::start(dialect, shaders::kDepthVertex, shaders::kDepthFragment)};
}

GlProgram finishOrThrow(const char* name, GlProgram::Started& started) {
    std::string why;
    std::optional<GlProgram> p = GlProgram::finish(std::move(started), &why);
    if (!p) throw std::runtime_error(std::string("the ") + name + " shader does not build: " + why);
    return std::move(*p);
}

}  // namespace

GlResources::GlResources(GlDialect dialect, const std::string& fontPath, engine::Log& l)
    : GlResources(fontPath, l, startPrograms(dialect)) {}

GlResources::GlResources(const std::string& fontPath, engine::Log& l, StartedPrograms&& started)
    : log(l),
      surface(finishOrThrow("surface", started.surface)),
      sprite(finishOrThrow("sprite", started.sprite)),
      depth(finishOrThrow("depth", started.depth)),
      textures(l),
      rasterizer(fontPath, l),
      texts(rasterizer, false),
      worldTexts(rasterizer, true),
      batch(&counters) {
    surface.countInto(&counters, 0);
    sprite.countInto(&counters, 1);
    depth.countInto(&counters, 2);
    surface.use();
    surface.set("uTexture", 0);
    surface.set("uShadowMap", 1);
    sprite.use();
    sprite.set("uTexture", 0);
    glUseProgram(0);
}

void GlResources::endFrame() {
    textures.sweep();
    meshes.endFrame();
    texts.endFrame();
    worldTexts.endFrame();
}

}  // namespace backends::sdl
