#!/usr/bin/env bash
# Without a screen SDL falls back to drivers that draw into memory: the
# windowed game must say so and stop, not run unseen until killed.
# Usage: no_display.sh TRICKS OUTDIR
set -u
tricks=$1; out=${2:-/tmp}
mkdir -p "$out"
for driver in offscreen dummy; do
  errs="$out/no_display_$driver.stderr"
  SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy timeout 30 "$tricks" --store "$out/no_display.store.json" 2>"$errs"
  rc=$?
  [ "$rc" = 124 ] && { echo "no_display: still running after 30 s on the $driver driver"; exit 1; }
  [ "$rc" = 1 ] || { cat "$errs"; echo "no_display: exit status $rc on the $driver driver, expected 1"; exit 1; }
  grep -q "no display.*--headless" "$errs" || { cat "$errs"; echo "no_display: no line saying so on the $driver driver"; exit 1; }
done
echo "no_display: both drivers refused with one line"
