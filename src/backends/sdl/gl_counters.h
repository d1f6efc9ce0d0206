// What one frame asked of the GPU: draw calls, state changes and the shader programs it used.
// Mobile GPUs pay per call and per change, so the frame benchmark reports these per screen.
#pragma once

#include <cstdint>

namespace backends::sdl {

struct GlCounters {
    /// glDraw* calls.
    int drawCalls = 0;
    /// Of those, the UI pass's.
    int uiDrawCalls = 0;
    /// Program, texture and vertex array binds and the scene's blend and cull switches.
    int stateChanges = 0;
    /// Shader programs this frame used, one bit per program the renderer built.
    std::uint32_t programsUsed = 0;
    /// Shader programs (variants) the renderer compiled since it was made.
    int programsCompiled = 0;

    int programsUsedCount() const {
        int n = 0;
        for (std::uint32_t b = programsUsed; b; b &= b - 1) ++n;
        return n;
    }
    /// Clears the per-frame counts; the compiled programs stay counted.
    void beginFrame() {
        drawCalls = 0;
        uiDrawCalls = 0;
        stateChanges = 0;
        programsUsed = 0;
    }
};

}  // namespace backends::sdl
