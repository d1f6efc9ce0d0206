#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, if any are missing.
# As root it runs apt-get itself; otherwise it prints the one command to run and fails.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git curl
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libepoxy-dev libgl-dev
  libgl1-mesa-dri mesa-utils xvfb xauth fonts-dejavu-core
  libbullet-dev libcurl4-openssl-dev nlohmann-json3-dev libpugixml-dev libsqlite3-dev
  libspdlog-dev libcli11-dev libstb-dev libcpp-httplib-dev python3
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
