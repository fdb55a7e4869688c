#!/usr/bin/env bash
# Builds the game's libraries for WebAssembly from Debian's own source
# packages, as static libraries with their CMake packages, into PREFIX.
# Called by tools/web.sh, which keys the prefix on this file, on our
# patches to the sources (web/patches/) and on the packages' versions: a
# change here builds them afresh.
#   tools/web_deps.sh PREFIX SOURCE=VERSION ...
# Emscripten's own ports would need a download; Debian's sources do not.
set -euo pipefail
prefix=$1
shift
patches=$(cd "$(dirname "$0")/../web/patches" && pwd)
work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"
# The versions the desktop build links, so both editions run the same code.
apt-get source -qq --download-only "$@" >/dev/null
for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null; done

jobs=${TRICKS_WEB_JOBS:-6}
# -Os: the libraries' share of the page's download counts more than their speed.
lib() {
  local src=$1
  shift
  emcmake cmake -S "$src" -B "$src/build-wasm" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="-fexceptions" -DCMAKE_CXX_FLAGS="-fexceptions" "$@" >"$src.log" 2>&1 ||
    { tail -30 "$src.log"; exit 1; }
  cmake --build "$src/build-wasm" -j"$jobs" >>"$src.log" 2>&1 || { tail -30 "$src.log"; exit 1; }
  cmake --install "$src/build-wasm" >>"$src.log" 2>&1 || { tail -30 "$src.log"; exit 1; }
  echo "web: built $src"
}
dir() { find . -maxdepth 1 -type d -name "$1" | head -1; }

lib "$(dir 'nlohmann-json3-*')" -DJSON_BuildTests=OFF -DJSON_Install=ON
lib "$(dir 'box2d-*')" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
# The game opens no joystick nor haptic device and converts no text
# encoding but UTF-8, which SDL's own iconv does without libc's tables
# for the Asian encodings (a tenth of the download).
sdl=$(dir 'libsdl2-2*')
# Our patches to its source (web/patches/, in tools/web.sh's key).
for p in "$patches"/sdl2-*.patch; do patch -s -d "$sdl" -p1 < "$p"; done
lib "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SYSTEM_ICONV=OFF
# Debian's SDL2_ttf comes without its bundled FreeType: FreeType first,
# with nothing it could take from other libraries, and with only the
# modules a TrueType font needs: the drivers of other font formats, their
# PostScript helpers and the SDF and SVG renderers are never registered,
# so the linker leaves them out.
ft=$(dir 'freetype-*')
cat > "$ft/include/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
lib "$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
lib "$(dir 'libsdl2-ttf-*')" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# The game reads PNG and SVG only; stb decodes PNG without libpng.
lib "$(dir 'libsdl2-image-*')" -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF
# The game's sounds are WAV clips it synthesises itself.
lib "$(dir 'libsdl2-mixer-*')" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON

cd /
rm -rf "$work"
