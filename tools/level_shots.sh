#!/usr/bin/env bash
# Renders the start of every level, and its first frame as it fades in
# (and the menu and level selection), with one build, headless, and, given
# a second folder of shots, compares each with its namesake there: byte for
# byte, else by PSNR (ImageMagick).
#   tools/level_shots.sh BUILD_DIR OUT_DIR [OTHER_OUT_DIR]
# Prints one line a shot and exits 1 if a pair is neither identical nor
# visually so (PSNR below 45 dB). TRICKS_LANG=en renders them in English
# (zh, the default, in Chinese).
set -euo pipefail
build=$1; out=$2; other=${3:-}
lang=${TRICKS_LANG:-zh}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unlocked='"onePlay":"false","coin":20'
for i in $(seq 0 27); do unlocked+=",\"level$i\":1"; done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
shoot() {  # NAME, then the script's lines on stdin
  printf '{%s}' "$unlocked" > "$work/$1.json"
  cat > "$work/$1.play"
  "$build/tricks" --headless --lang "$lang" --store "$work/$1.json" --script "$work/$1.play" >/dev/null 2>&1 ||
    echo "level_shots: $1 did not run" >&2
}
printf 'wait 3.5\nshot %s/menu.png\nclick @menuPanel.btnPlay\nframes 30\nshot %s/selection.png\n' \
  "$out" "$out" | shoot screens
for n in $(seq 1 28); do
  {
    echo "wait 3.5"
    echo "click @menuPanel.btnPlay"
    echo "frames 2"
    for _ in $(seq 1 $(((n - 1) / 4))); do echo "click @closeLevelPanel.btnRight"; done
    echo "frames 30"
    echo "click @closeLevelPanel.btnLevel[$((n - 1))]"
    echo "frames 1"     # its first frame, every picture faded
    echo "shot $out/level${n}_fading.png"
    echo "wait 1"       # past the curtain's fade into the level
    echo "shot $out/level$n.png"
  } | shoot "level$n"
done
[ -n "$other" ] || exit 0
status=0
for f in "$out"/*.png; do
  name=$(basename "$f")
  if [ ! -f "$other/$name" ]; then echo "$name: missing in $other"; status=1; continue; fi
  if cmp -s "$f" "$other/$name"; then echo "$name: identical bytes"; continue; fi
  psnr=$(compare -metric PSNR "$f" "$other/$name" null: 2>&1 || true)
  echo "$name: PSNR $psnr dB"
  awk -v p="$psnr" 'BEGIN{exit !(p == "inf" || p + 0 >= 45)}' || status=1
done
exit $status
