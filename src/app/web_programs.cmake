# The web build's programs. WEIGHIN_WEB_TARGET picks them: "node" builds the headless program for
# node (build/web-node/weighin.js, the same commands as the native `weighin`, with the real
# file system); "page" builds the game's page (build/web/).
set(WEIGHIN_WEB_TARGET "node" CACHE STRING "node: the headless program for node; page: the game's page")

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
