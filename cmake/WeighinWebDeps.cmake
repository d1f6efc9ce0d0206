# The libraries of the web build (Emscripten): built from Debian's source packages into the web
# cache by scripts/web-deps.sh, found here as the same target names the native build uses.
# The same cache folder as the script's: WEIGHIN_WEB_CACHE, else $XDG_CACHE_HOME or ~/.cache.
if(DEFINED ENV{WEIGHIN_WEB_CACHE})
  set(web_cache "$ENV{WEIGHIN_WEB_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(web_cache "$ENV{XDG_CACHE_HOME}/weighin-web")
else()
  set(web_cache "$ENV{HOME}/.cache/weighin-web")
endif()
set(WEIGHIN_WEB_PREFIX "${web_cache}/prefix" CACHE PATH "Where scripts/web-deps.sh installed the web libraries")
if(NOT EXISTS "${WEIGHIN_WEB_PREFIX}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "No web libraries in ${WEIGHIN_WEB_PREFIX}: run scripts/web-deps.sh first")
endif()
set(web_include "${WEIGHIN_WEB_PREFIX}/include")
# What the web build makes: "node", the headless program for node (build/web-node/weighin.js, the
# same commands as the native `weighin`), or "page", the game's page (build/web/).
set(WEIGHIN_WEB_TARGET "node" CACHE STRING "node: the headless program for node; page: the game's page")
set(web_lib "${WEIGHIN_WEB_PREFIX}/lib")

# What Emscripten's libc++ lacks of C++20, and the switches every web object needs: C++
# exceptions (the game catches them at its data boundaries) and wasm tail calls (a routine
# hands over to its parent by symmetric transfer).
set(WEIGHIN_WEB_COMPAT "${PROJECT_SOURCE_DIR}/cmake/web/compat")
# Exceptions are WebAssembly's own (try/catch inside the wasm): with Emscripten's JavaScript ones
# every call that can throw goes out through a JavaScript wrapper and back, which makes the wasm
# larger (more to fetch and compile before the first frame) and each such call slower. The
# libraries of the web cache are built without exception switches and serve both; Emscripten
# brings its C++ runtime in both forms. OFF builds the JavaScript form.
option(WEIGHIN_WEB_WASM_EXCEPTIONS "Build the web programs with WebAssembly exception handling" ON)
if(WEIGHIN_WEB_WASM_EXCEPTIONS)
  set(web_exceptions -fwasm-exceptions)
  set(web_exception_links -fwasm-exceptions)
else()
  set(web_exceptions -fexceptions)
  set(web_exception_links -fexceptions -sDISABLE_EXCEPTION_CATCHING=0)
endif()
# (clang 14 calls the experimental coroutine names deprecated; they are the only ones it has.)
add_compile_options(${web_exceptions} -mtail-call -Wno-deprecated-experimental-coroutine "SHELL:-isystem ${WEIGHIN_WEB_COMPAT}"
  "SHELL:-include ${WEIGHIN_WEB_COMPAT}/weighin_web_compat.h")
add_link_options(${web_exception_links} -mtail-call -sALLOW_MEMORY_GROWTH=1)

# One library of the cache as the imported target `target`: FILE under the cache's library folder
# (none for a header-only one), HEADERS for the cache's headers, LINKS and DEFINITIONS for what
# its users link with and define.
function(weighin_web_import target)
  cmake_parse_arguments(arg "HEADERS" "FILE" "LINKS;DEFINITIONS" ${ARGN})
  if(arg_FILE)
    add_library(${target} STATIC IMPORTED)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${web_lib}/${arg_FILE}")
  else()
    add_library(${target} INTERFACE IMPORTED)
  endif()
  if(arg_HEADERS)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
  endif()
  if(arg_LINKS)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${arg_LINKS}")
  endif()
  if(arg_DEFINITIONS)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINITIONS}")
  endif()
endfunction()

weighin_web_import(Threads::Threads)
weighin_web_import(nlohmann_json::nlohmann_json HEADERS)
weighin_web_import(CLI11::CLI11 HEADERS)
# spdlog and fmt without their compiled parts: both as header-only libraries.
weighin_web_import(spdlog::spdlog HEADERS DEFINITIONS SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
weighin_web_import(pugixml::pugixml FILE libpugixml.a HEADERS)
weighin_web_import(SQLite::SQLite3 FILE libsqlite3.a HEADERS)
set(BULLET_INCLUDE_DIRS "${web_include}/bullet")
set(BULLET_DEFINITIONS "")
set(BULLET_LIBRARIES "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")

# SDL2 and its companions, freetype for the fonts, and the picture codecs (libjpeg-turbo,
# libpng with zlib), as the targets their find modules make. SDL's headers
# come before the old SDL headers Emscripten carries in its own system folder.
include_directories(BEFORE "${web_include}/SDL2")
weighin_web_import(weighin_web_zlib FILE libz.a)
weighin_web_import(JPEG::JPEG FILE libjpeg.a HEADERS)
weighin_web_import(PNG::PNG FILE libpng16.a HEADERS LINKS weighin_web_zlib)
set(JPEG_FOUND TRUE)
set(PNG_FOUND TRUE)
weighin_web_import(SDL2::SDL2 FILE libSDL2.a)
weighin_web_import(SDL2_ttf::SDL2_ttf FILE libSDL2_ttf.a LINKS SDL2::SDL2 "${web_lib}/libfreetype.a")

# The renderer's GL over WebGL2 (OpenGL ES 3.0): no loader, see cmake/web/compat/epoxy/gl.h.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set(STB_INCLUDE_DIR "${web_include}/stb")
