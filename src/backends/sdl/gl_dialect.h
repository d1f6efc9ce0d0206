// The two OpenGL flavours the shaders are written for: desktop OpenGL 3.3 core and OpenGL ES
// 3.0 (phones). The shader bodies are shared; only the first lines differ.
#pragma once

#include <string>

namespace backends::sdl {

enum class GlDialect { Desktop330, Es300 };

/// The lines a shader of `dialect` starts with: the version line, and for ES the default
/// precision of floats.
inline std::string glslHeader(GlDialect dialect, bool fragment) {
    if (dialect == GlDialect::Es300)
        return fragment ? "#version 300 es\nprecision mediump float;\n" : "#version 300 es\nprecision highp float;\n";
    return "#version 330 core\n";
}

}  // namespace backends::sdl
