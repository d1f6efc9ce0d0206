# The web build's programs, as WEIGHIN_WEB_TARGET picks (cmake/WeighinWebDeps.cmake).

if(WEIGHIN_WEB_TARGET STREQUAL "node")
  add_executable(weighin main.cpp)
  target_compile_definitions(weighin PRIVATE WEIGHIN_HEADLESS_PROGRAM)
  target_link_libraries(weighin PRIVATE weighin_app_headless CLI11::CLI11)
  # Node's own file system, node only, the wasm compiled at once (node 20's global fetch would
  # mislead the streaming loader), and
  # the exit status of main as the process's.
  target_link_options(weighin PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
  set_target_properties(weighin PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  weighin_warnings(weighin)
endif()

if(WEIGHIN_WEB_TARGET STREQUAL "page")
  # The windowed game over SDL2's Emscripten drivers, with WebGL2 and the page's own host.
  add_library(weighin_app STATIC play_session.cpp)
  target_link_libraries(weighin_app PUBLIC weighin_app_headless weighin_backend_sdl weighin_backend_web_page PRIVATE SDL2::SDL2)
  weighin_warnings(weighin_app)
  add_executable(weighin web_page_main.cpp)
  # The page's few arguments are read by app/page_arguments.cpp: no command-line library here.
  target_link_libraries(weighin PRIVATE weighin_app)
  set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/../backends/web/page)
  # The font the game draws its texts with is the page's data file, weighin.data: the page fetches
  # it beside the wasm and puts it at the path the game's settings name before main runs.
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set(data_path_js ${CMAKE_CURRENT_BINARY_DIR}/weighin_data_path.js)
  file(CONFIGURE OUTPUT ${data_path_js} CONTENT "// Where the page's data file goes in the program's files (made by the build).\nModule.weighinDataPath = '${font}';\n")
  target_link_options(weighin PRIVATE -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS "SHELL:--js-library ${page_dir}/page_library.js"
    "SHELL:--pre-js ${data_path_js}" "SHELL:--pre-js ${page_dir}/weighin_pre.js")
  set_target_properties(weighin PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS "${page_dir}/weighin_pre.js;${page_dir}/page_library.js;${data_path_js}")
  weighin_warnings(weighin)
  # The page itself, written by hand: Emscripten's own page maker fails in optimised builds.
  add_custom_command(TARGET weighin POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_dir}/index.html ${CMAKE_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${font} ${CMAKE_BINARY_DIR}/weighin.data)
endif()
