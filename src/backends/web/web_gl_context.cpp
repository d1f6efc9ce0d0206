// The page's WebGL2 context request: SDL's Emscripten driver creates the context through
// Emscripten's EGL, whose context attributes are handed to the WebGL layer as they are; an
// attribute saying not to switch on extensions by default keeps the layer from asking the
// browser for each of them (a third of the context's start-up in Chromium).
#include "backends/web/web_gl_context.h"

#include <emscripten.h>

EM_JS(void, weighin_gl_plain_context, (), {
    if (typeof EGL !== "undefined" && EGL.contextAttributes) EGL.contextAttributes.enableExtensionsByDefault = false;
});

namespace backends::web {

void askForPlainWebGlContext() { weighin_gl_plain_context(); }

}  // namespace backends::web
