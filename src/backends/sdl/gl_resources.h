// What the scene pass and the UI pass share: the two programs, the caches of textures,
// meshes and texts, and the quad batch. Made once the GL context is current.
#pragma once

#include <memory>
#include <string>

#include "backends/sdl/gl_counters.h"
#include "backends/sdl/gl_dialect.h"
#include "backends/sdl/gl_mesh_cache.h"
#include "backends/sdl/gl_program.h"
#include "backends/sdl/gl_sprite_batch.h"
#include "backends/sdl/gl_text_cache.h"
#include "backends/sdl/gl_texture_cache.h"
#include "backends/sdl/text_rasterizer.h"
#include "engine_api/log.h"

namespace backends::sdl {

struct StartedPrograms;

struct GlResources {
    /// What the current frame asked of the GPU (the renderer clears it as a frame begins).
    GlCounters counters;

    /// Builds the programs and caches; throws std::runtime_error with the compiler's log when
    /// a shader does not build (a programming error, found by the tests).
    GlResources(GlDialect dialect, const std::string& fontPath, engine::Log& log);

    engine::Log& log;
    GlProgram surface;
    GlProgram sprite;
    GlProgram depth;
    GlTextureCache textures;
    GlMeshCache meshes;
    TextRasterizer rasterizer;
    /// The UI's texts, each in a texture of its own: drawn pixel for pixel, between pictures
    /// that break a run of texts anyway.
    GlTextCache texts;
    /// The texts standing in the scene, in one atlas: many small labels, drawn one after another.
    GlTextCache worldTexts;
    GlSpriteBatch batch;

    /// Frees what was not used this frame.
    void endFrame();

private:
    GlResources(const std::string& fontPath, engine::Log& log, StartedPrograms&& started);
};

}  // namespace backends::sdl
