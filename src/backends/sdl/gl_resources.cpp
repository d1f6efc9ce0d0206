// Program builds and cache set-up for the renderer.
#include "backends/sdl/gl_resources.h"

#include <stdexcept>

#include "backends/sdl/gl_shaders.h"

namespace backends::sdl {

namespace {

GlProgram buildOrThrow(GlDialect dialect, const char* name, const char* vertex, const char* fragment) {
    std::string why;
    std::optional<GlProgram> p = GlProgram::build(dialect, vertex, fragment, &why);
    if (!p) throw std::runtime_error(std::string("the ") + name + " shader does not build: " + why);
    return std::move(*p);
}

}  // namespace

GlResources::GlResources(GlDialect dialect, const std::string& fontPath, engine::Log& l)
    : log(l),
      surface(buildOrThrow(dialect, "surface", shaders::kSurfaceVertex, shaders::kSurfaceFragment)),
      sprite(buildOrThrow(dialect, "sprite", shaders::kSpriteVertex, shaders::kSpriteFragment)),
      depth(buildOrThrow(dialect, "depth", shaders::kDepthVertex, shaders::kDepthFragment)),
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
