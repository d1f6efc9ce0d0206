#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, if any are missing, and
# the npm packages of the dashboard's browser test.
# As root it runs apt-get itself; otherwise it prints the one command to run and fails.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git curl
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev libepoxy-dev libgl-dev
  libgl1-mesa-dri mesa-utils xvfb xauth fonts-dejavu-core
  libbullet-dev libcurl4-openssl-dev libcurl3-gnutls nlohmann-json3-dev libpugixml-dev libsqlite3-dev
  libspdlog-dev libcli11-dev libstb-dev libcpp-httplib-dev python3
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  clang libclang-rt-14-dev
  libturbojpeg0-dev libmicrohttpd-dev chromium
  libpq-dev postgresql nginx wrk
)
# Node.js drives the browser test; a machine may bring its own, otherwise Debian's.
command -v npm >/dev/null || packages+=(nodejs npm)
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/dashboard/browser"
npm_packages() {
  [ -f "$browser_tests/package-lock.json" ] || return 0
  if [ ! -d "$browser_tests/node_modules" ] || [ "$browser_tests/package-lock.json" -nt "$browser_tests/node_modules" ]; then
    (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error) && touch "$browser_tests/node_modules"
  fi
}
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  npm_packages
  exit 0
fi
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# apt's own lines go to a file: the terminal shows what is installed, and the file why it failed.
log="$(cd "$(dirname "$0")/.." && pwd)/build/logs/install.log"
mkdir -p "$(dirname "$log")"
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "apt-get failed; its whole output is in $log" >&2
  exit 1
fi
echo "Installed: ${missing[*]}"
npm_packages
