#!/usr/bin/env bash
# Installs the Debian 12 packages the game and its tests need. Run as root
# (CI does); a normal user gets the same through sudo, or is told the line.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libbox2d-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei
  xvfb xdotool imagemagick x11-utils openbox python3 python3-fonttools
  clang libclang-rt-dev clang-format
  desktop-file-utils appstream librsvg2-bin dpkg-dev file
  emscripten node-acorn chromium
)
# The web edition's browser test runs on npm; a node from elsewhere that
# brings its own npm needs no Debian one.
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "setup: run as root: apt-get install -y ${missing[*]}" >&2
  exit 1
fi
