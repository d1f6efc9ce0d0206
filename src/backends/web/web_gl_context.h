// How the page's WebGL2 context is asked for: without switching on every extension the browser
// offers, which costs a round trip to the browser's GPU process for each; the renderer switches
// on the one it uses when it looks for it.
#pragma once

namespace backends::web {

/// Makes the next GL context SDL creates on the page come up with no extension switched on.
/// Call before the window is opened.
void askForPlainWebGlContext();

}  // namespace backends::web
