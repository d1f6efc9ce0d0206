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
# (clang 14 calls the experimental coroutine names deprecated; they are the only ones it has.)
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine "SHELL:-isystem ${WEIGHIN_WEB_COMPAT}"
  "SHELL:-include ${WEIGHIN_WEB_COMPAT}/weighin_web_compat.h")
add_link_options(-fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1 -sDISABLE_EXCEPTION_CATCHING=0)

add_library(Threads::Threads INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
# spdlog and fmt without their compiled parts: both as header-only libraries.
add_library(spdlog::spdlog INTERFACE IMPORTED)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_include}"
  INTERFACE_COMPILE_DEFINITIONS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
add_library(pugixml::pugixml STATIC IMPORTED)
set_target_properties(pugixml::pugixml PROPERTIES IMPORTED_LOCATION "${web_lib}/libpugixml.a"
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${web_lib}/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
set(BULLET_INCLUDE_DIRS "${web_include}/bullet")
set(BULLET_DEFINITIONS "")
set(BULLET_LIBRARIES "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")

# SDL2 and its companions, freetype for the fonts, and the picture codecs (libjpeg-turbo,
# libpng with zlib), as the targets their find modules make. SDL's headers
# come before the old SDL headers Emscripten carries in its own system folder.
include_directories(BEFORE "${web_include}/SDL2")
add_library(weighin_web_zlib STATIC IMPORTED)
set_target_properties(weighin_web_zlib PROPERTIES IMPORTED_LOCATION "${web_lib}/libz.a")
add_library(JPEG::JPEG STATIC IMPORTED)
set_target_properties(JPEG::JPEG PROPERTIES IMPORTED_LOCATION "${web_lib}/libjpeg.a" INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
add_library(PNG::PNG STATIC IMPORTED)
set_target_properties(PNG::PNG PROPERTIES IMPORTED_LOCATION "${web_lib}/libpng16.a" INTERFACE_LINK_LIBRARIES weighin_web_zlib
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
set(JPEG_FOUND TRUE)
set(PNG_FOUND TRUE)
add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${web_lib}/libSDL2.a")
add_library(SDL2_ttf::SDL2_ttf STATIC IMPORTED)
set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES IMPORTED_LOCATION "${web_lib}/libSDL2_ttf.a"
  INTERFACE_LINK_LIBRARIES "SDL2::SDL2;${web_lib}/libfreetype.a")
add_library(SDL2_mixer::SDL2_mixer STATIC IMPORTED)
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES IMPORTED_LOCATION "${web_lib}/libSDL2_mixer.a"
  INTERFACE_LINK_LIBRARIES "SDL2::SDL2")

# The renderer's GL over WebGL2 (OpenGL ES 3.0): no loader, see cmake/web/compat/epoxy/gl.h.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set(STB_INCLUDE_DIR "${web_include}/stb")
