// Stands in for libepoxy's <epoxy/gl.h> in the web build: WebGL2 is OpenGL ES 3.0, whose
// functions Emscripten links directly, so the renderer's GL calls need no loader there.
#pragma once

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <emscripten/html5_webgl.h>

#include <cstring>

/// Whether the context offers the extension `name` (WebGL's, with or without the GL_ prefix
/// Emscripten lists it under), switched on for the current context: WebGL refuses an extension's
/// values until it is, and the page's context starts with none switched on. Switching one on is
/// also how WebGL answers whether it has it, without listing them all.
inline bool epoxy_has_gl_extension(const char* name) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
    return context > 0 && emscripten_webgl_enable_extension(context, std::strncmp(name, "GL_", 3) == 0 ? name + 3 : name);
}
