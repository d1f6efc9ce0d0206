// JavaScript the page's program links: SDL's Emscripten sound output calls two helpers of
// Emscripten's own library (resume the sound on the first gesture, call back into the program),
// which a link brings only when something names them; this names them.
mergeInto(LibraryManager.library, {
  weighin_page_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  weighin_page_keep_sdl_helpers: function () {},
});
