#!/usr/bin/env bash
# Builds the web edition into build-web/ (index.html and what it loads),
# offline but for Debian's package registry: Emscripten and the libraries'
# Debian source packages, built once for WebAssembly into a cache outside
# the game's build folder and reused while their versions stay the same.
#   tools/web.sh            # build
#   tools/web.sh --serve    # build, then serve it on http://127.0.0.1:8080/
#                           # (TRICKS_WEB_PORT sets another port)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
serve=0
case "${1:-}" in
  --serve) serve=1 ;;
  "") ;;
  *) echo "usage: tools/web.sh [--serve]" >&2; exit 2 ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "web: run as root: $*" >&2; exit 1
  fi
}

# apt-get source needs a deb-src entry: the twin of each Debian entry
# there is, one-line or deb822, in a file of our own.
deb_src_list=/etc/apt/sources.list.d/tricks-deb-src
add_deb_src() {
  grep -Eqs '^deb-src |^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources && return
  local deb822 oneline f
  deb822=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN{RS=""; ORS="\n\n"} /debian/ && /(^|\n)Types:[^\n]*deb/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f"
    done
  )
  oneline=$(
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '$1 == "deb" && /debian/ {sub(/^deb /, "deb-src "); print}' "$f"
    done
  )
  [ -n "$deb822$oneline" ] || { echo "web: no Debian entry in /etc/apt to add deb-src to" >&2; exit 1; }
  [ -z "$deb822" ] || printf '%s\n' "$deb822" | as_root tee "$deb_src_list.sources" >/dev/null
  [ -z "$oneline" ] || printf '%s\n' "$oneline" | as_root tee "$deb_src_list.list" >/dev/null
  as_root apt-get update -qq
}

# Emscripten and dpkg-dev come with the desktop's packages, whose versions
# are the ones built for the web.
"$here/tools/setup.sh"

# Debian's emcc runs its JavaScript tools with the machine's node, which
# does not look in Debian's module folder by itself.
export NODE_PATH=/usr/share/nodejs

# The source packages of the libraries the desktop build links, at the
# versions installed.
sources=()
for p in libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libbox2d-dev nlohmann-json3-dev libfreetype-dev; do
  sources+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$p")")
done
key=$( (printf '%s\n' "${sources[@]}"; emcc --version | head -1; cat "$here/tools/web_deps.sh" "$here"/web/patches/*.patch) | sha256sum | cut -c1-16)
prefix="${XDG_CACHE_HOME:-$HOME/.cache}/tricks-web/$key"
if [ ! -f "$prefix/.complete" ]; then
  add_deb_src
  echo "web: building the libraries for WebAssembly into $prefix (once)"
  "$here/tools/web_deps.sh" "$prefix" "${sources[@]}"
  touch "$prefix/.complete"
fi

dir="$here/build-web"
# CMake keeps the libraries' paths it found: libraries built afresh, into
# another prefix, need them found again, or the old ones stay linked.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qxF "SDL2_DIR:PATH=$prefix/lib/cmake/SDL2" "$dir/CMakeCache.txt"; then
  rm -f "$dir/CMakeCache.txt"
fi
emcmake cmake -S "$here" -B "$dir" -DTRICKS_WERROR=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build "$dir" -j"${TRICKS_WEB_JOBS:-6}"
echo "web: built $dir/index.html"

if [ "$serve" = 1 ]; then
  exec python3 "$here/tools/web_serve.py" "$dir" "${TRICKS_WEB_PORT:-8080}"
fi
