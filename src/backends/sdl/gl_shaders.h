// The shader bodies of the renderer, written once for desktop GL 3.3 and GL ES 3.0 alike:
// the first lines (version and precision) are put in front by GlProgram.
#pragma once

namespace backends::sdl::shaders {

/// Meshes, up to 16 copies of one in a draw: each placed by its entry of uModels, lit by one key
/// light (with its shadow map) and a sky/ground ambient, or unlit.
extern const char* const kSurfaceVertex;
extern const char* const kSurfaceFragment;

/// Coloured, textured vertices already in place: particles, 3D text, and the UI in pixels.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

/// The shadow map's depth pass: only positions, seen from the key light, up to 16 copies of a
/// mesh in a draw.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;

}  // namespace backends::sdl::shaders
