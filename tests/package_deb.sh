#!/usr/bin/env bash
# The Debian package as a player gets it: built by CPack from the built
# program, holding the program, the content, the menu entry and the icons,
# depending on the libraries it links, and playing from wherever it is
# unpacked without being told where its content is.
# Usage: package_deb.sh BUILD_DIR VERSION PLAY_SCRIPT OUTDIR
set -u
build=$(realpath "$1"); version=$2; play=$(realpath "$3"); out=$4
rm -rf "$out"; mkdir -p "$out"; out=$(realpath "$out")
fail() { echo "package_deb: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/pkg" >"$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; fail "cpack failed"; }
debs=("$out"/pkg/tricks_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one tricks_*.deb, got: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "tricks_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

# The files, where desktops and the program look for them.
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$out/contents"
id=com.twentyeight.tricks
for f in /usr/bin/tricks \
         /usr/share/tricks/content/main.json /usr/share/tricks/content/levels.json \
         /usr/share/tricks/content/Level/Level28.json \
         /usr/share/tricks/content/fonts/tricks.ttf /usr/share/tricks/content/fonts/LICENSE.txt \
         /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/$id.svg \
         /usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/$id.png; do
  grep -qxF "$f" "$out/contents" || fail "no $f in the package"
done
bad=$(grep -v -e '^/$' -e '^/usr/\?$' -e '^/usr/bin/' -e '^/usr/share/' "$out/contents" \
      ; grep -e '/content/demo' -e 'STYLE.md' "$out/contents")
[ -z "$bad" ] || fail "files that do not belong in the package: $bad"

# What it needs to run, and what it says it is.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tricks ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
depends=$(field Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libbox2d2 libstdc++6 libc6; do
  echo "$depends" | tr ',' '\n' | grep -q "^ *$lib\b" || fail "Depends lacks $lib: $depends"
done

# Unpacked into a scratch root, the program finds the content beside it.
dpkg-deb -x "$deb" "$out/root" || fail "dpkg-deb -x failed"
tricks=$out/root/usr/bin/tricks
[ "$("$tricks" --version)" = "tricks $version" ] || fail "--version says: $("$tricks" --version)"
(cd "$out" && "$tricks" --headless --log debug --store "$out/store.json" --script "$play") \
  >"$out/play.stdout" 2>"$out/play.stderr"
rc=$?
[ "$rc" = 0 ] || { cat "$out/play.stderr"; fail "the unpacked program exited $rc on $(basename "$play")"; }
grep -qxF "content from $out/root/usr/share/tricks/content" "$out/play.stderr" \
  || { grep "content from" "$out/play.stderr"; fail "the unpacked program did not read the content beside it"; }
echo "package_deb: $(basename "$deb"), $(du -k "$deb" | cut -f1) KB, $(wc -l <"$out/contents") entries; played $(basename "$play") from the scratch root"
