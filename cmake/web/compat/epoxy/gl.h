// Stands in for libepoxy's <epoxy/gl.h> in the web build: WebGL2 is OpenGL ES 3.0, whose
// functions Emscripten links directly, so the renderer's GL calls need no loader there.
#pragma once

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <emscripten/html5.h>

#include <cstring>

/// Whether the current context offers the extension `name` (WebGL's, with the GL_ prefix of the
/// desktop names), enabling it: WebGL accepts an extension's names only once the page has asked
/// for that extension, and the page's contexts are made without asking for every extension the
/// browser has (each is a round trip to the browser's GPU process at context creation).
inline bool epoxy_has_gl_extension(const char* name) {
    const char* webgl = std::strncmp(name, "GL_", 3) == 0 ? name + 3 : name;
    return emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), webgl) == EM_TRUE;
}
