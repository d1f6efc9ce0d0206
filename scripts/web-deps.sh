#!/usr/bin/env bash
# Prepares the web build's third-party libraries: installs Debian's Emscripten, fetches the Debian
# source packages of the libraries the game links (Bullet, SQLite, pugixml, SDL2 with SDL2_ttf,
# and theirs: zlib, libpng, libjpeg-turbo, freetype) with a private apt
# state, and builds them with emcc. Everything lands in a cache outside the repository
# (WEIGHIN_WEB_CACHE, default $XDG_CACHE_HOME/weighin-web or ~/.cache/weighin-web), so only a
# fresh machine pays for it. Prints the cache folder on its last line.
#   scripts/web-deps.sh            prepare (quick when everything is built)
#   scripts/web-deps.sh --check    exit 0 when the cache is complete, 1 otherwise; changes nothing
set -euo pipefail
cache=${WEIGHIN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/weighin-web}
prefix=$cache/prefix
libs=(bullet sqlite3 pugixml zlib libpng1.6 libjpeg-turbo freetype libsdl2 libsdl2-ttf)

# A library is rebuilt whenever its recipe (the build function below, and the shared flags)
# changes: its stamp is a digest of both.
stamp() { { declare -f "build_$1" cmake_lib compile_lib source_dir; echo "$cflags"; } | sha1sum | cut -c1-16; }
built() { [ "$(cat "$prefix/.built-$1" 2>/dev/null)" = "$(stamp "$1")" ]; }
complete() {
  for lib in "${libs[@]}"; do
    built "$lib" || return 1
  done
  # The header-only libraries the game uses come from the machine's Debian packages.
  [ -d "$prefix/include/nlohmann" ] && [ -d "$prefix/include/CLI" ] && [ -d "$prefix/include/spdlog" ] && [ -d "$prefix/include/stb" ]
}
jobs=${WEIGHIN_WEB_JOBS:-4}
apt_private=(-o Dir::Etc::SourceList="$cache/apt/sources.list" -o Dir::Etc::SourceParts="$cache/apt/parts"
  -o Dir::State::Lists="$cache/apt/lists" -o Dir::Cache="$cache/apt/cache" -o APT::Sandbox::User="$(id -un)")
lists_fresh=0

# source_dir PACKAGE: the unpacked Debian source of PACKAGE (fetched once).
source_dir() {
  local dir
  dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | sort | tail -n 1)
  if [ -z "$dir" ]; then
    if [ $lists_fresh -eq 0 ]; then
      apt-get "${apt_private[@]}" -qq update >&2
      lists_fresh=1
    fi
    (cd "$cache/src" && apt-get "${apt_private[@]}" -qq source "$1" >"$cache/src/$1.log" 2>&1) ||
      { cat "$cache/src/$1.log" >&2; echo "could not fetch the source package $1" >&2; exit 1; }
    dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | sort | tail -n 1)
  fi
  echo "$dir"
}

cflags="-O2"
export NODE_PATH=/usr/share/nodejs
# Emscripten keeps its own build cache beside the machine's read-only one.
export EM_CACHE=${EM_CACHE:-/usr/share/emscripten/cache}

build_bullet() {
  local src build=$cache/build/bullet
  src=$(source_dir bullet)
  rm -rf "$build"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_SHARED_LIBS=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
    -DBUILD_BULLET3=OFF >"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath >>"$build.log" 2>&1 ||
    { tail -30 "$build.log" >&2; exit 1; }
  mkdir -p "$prefix/include/bullet"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  find "$build" -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' |
    xargs -I{} cp {} "$prefix/lib/"
}

build_sqlite3() {
  local src build=$cache/build/sqlite3
  src=$(source_dir sqlite3)
  rm -rf "$build" && mkdir -p "$build"
  # The amalgamation is made by the source tree's own native tools, then compiled with emcc.
  (cd "$build" && "$src/configure" --disable-tcl >"$build.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$build.log" 2>&1) ||
    { tail -30 "$build.log" >&2; exit 1; }
  # No threads and no dynamic extensions in the browser; the rest as Debian builds it.
  # The page has one connection and no shared memory between processes: the WAL index is kept in
  # the connection's own memory (exclusive locking) instead of a -shm file.
  emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -c "$build/sqlite3.c" -o "$build/sqlite3.o" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$build/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$build/sqlite3.h" "$prefix/include/"
}

build_pugixml() {
  local src build=$cache/build/pugixml
  src=$(source_dir pugixml)
  rm -rf "$build" && mkdir -p "$build"
  em++ $cflags -std=c++17 -c "$src/src/pugixml.cpp" -o "$build/pugixml.o" >"$build.log" 2>&1 ||
    { tail -30 "$build.log" >&2; exit 1; }
  emar rcs "$prefix/lib/libpugixml.a" "$build/pugixml.o"
  cp "$src/src/pugixml.hpp" "$src/src/pugiconfig.hpp" "$prefix/include/"
}

# A library with a CMake build: cmake_lib NAME SOURCE [OPTIONS...], installed into the prefix.
cmake_lib() {
  local name=$1 src=$2 build=$cache/build/$1
  cd "$cache"
  shift 2
  rm -rf "$build"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$build.log" 2>&1 ||
    { tail -40 "$build.log" >&2; exit 1; }
  cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 && cmake --install "$build" >>"$build.log" 2>&1 ||
    { tail -40 "$build.log" >&2; exit 1; }
}

# compile_lib NAME OUTPUT FLAGS -- SOURCES...: a library of a few C files, compiled directly.
compile_lib() {
  local name=$1 out=$2 flags=$3 build=$cache/build/$1
  shift 4
  rm -rf "$build" && mkdir -p "$build"
  local objects=()
  for f in "$@"; do
    emcc $cflags $flags -c "$f" -o "$build/$(basename "$f" .c).o" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; exit 1; }
    objects+=("$build/$(basename "$f" .c).o")
  done
  rm -f "$prefix/lib/$out"
  emar rcs "$prefix/lib/$out" "${objects[@]}"
}

build_zlib() {
  local src
  src=$(source_dir zlib)
  compile_lib zlib libz.a "-DHAVE_UNISTD_H" -- "$src"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_libpng1.6() {
  local src
  src=$(source_dir libpng1.6)
  cp "$src/scripts/pnglibconf.h.prebuilt" "$prefix/include/pnglibconf.h"
  compile_lib libpng libpng16.a "-I$prefix/include -DPNG_ARM_NEON_OPT=0" -- \
    "$src"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
  ln -sfn libpng16.a "$prefix/lib/libpng.a"
  cp "$src/png.h" "$src/pngconf.h" "$prefix/include/"
}

# Its size checks run a test program, which under Emscripten reads back nonsense: wasm32 sizes given.
build_libjpeg-turbo() {
  cmake_lib libjpeg-turbo "$(source_dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include" \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
}

# With our zlib: on its own, freetype compiles a copy of zlib in, which clashes with the real one.
build_freetype() {
  cmake_lib freetype "$(source_dir freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_libsdl2() {
  # Without threads (a page has none of its own) and with the Emscripten video and audio drivers.
  cmake_lib libsdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
}

build_libsdl2-ttf() {
  cmake_lib libsdl2-ttf "$(source_dir libsdl2-ttf)" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFreetype_DIR="$prefix/lib/cmake/freetype"
}

if [ "${1:-}" = "--check" ]; then
  command -v emcc >/dev/null && complete
  exit $?
fi

# Debian's packages: the compiler, the node modules its optimiser needs, the source tools.
packages=(emscripten node-acorn dpkg-dev xz-utils tcl nlohmann-json3-dev libcli11-dev libspdlog-dev libfmt-dev libstb-dev
  fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; }
fi
if complete; then
  echo "$cache"
  exit 0
fi
mkdir -p "$cache"/{apt/lists/partial,apt/cache/archives/partial,apt/parts,src,build} "$prefix"/{include,lib}
# A private apt: its own list of source archives and its own state; the machine's apt setup is
# only read for its keyring.
cat >"$cache/apt/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF

for lib in "${libs[@]}"; do
  built "$lib" && continue
  echo "building $lib for the web" >&2
  "build_$lib"
  stamp "$lib" >"$prefix/.built-$lib"
done
# Header-only libraries: links to the machine's own headers, so they keep Debian's version.
for h in nlohmann CLI spdlog fmt stb; do
  ln -sfn "/usr/include/$h" "$prefix/include/$h"
done
echo "$cache"
