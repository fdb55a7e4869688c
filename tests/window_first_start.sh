#!/usr/bin/env bash
# What the terminal shows on the first and the second start of the real
# window (under Xvfb), with SDL choosing its sound driver as on a player's
# machine: no line from the sound library itself and at most our one line
# saying the game plays silently; the window's own settings file is written
# on the first start, so that the second start says nothing else.
# Usage: window_first_start.sh TRICKS OUTDIR
set -u
tricks=$1; out=${2:-/tmp}
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "window_first_start: no xvfb-run, skipped"; exit 0; }
rm -rf "$out/first_start_xdg"; mkdir -p "$out/first_start_xdg"
settings="$out/first_start_xdg/twentyeight/tricks/window.json"
cat > "$out/window_first_start.inner.sh" <<INNER
#!/usr/bin/env bash
set -u
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export XDG_DATA_HOME="$out/first_start_xdg"
fifo="$out/first_start.present"
# One start: the sound device is opened just after the first frame is
# shown; a second later the game is asked to close, as a desktop would.
start() {
  rm -f "\$fifo"; mkfifo "\$fifo"
  TRICKS_PRESENT_FD=3 "$tricks" 3>"\$fifo" 2>"$out/first_start_\$1.stderr" & pid=\$!
  read -r -t 30 line <"\$fifo"
  [ "\${line:-}" = presented ] || { echo "window_first_start: no first frame on the \$1 start"; kill \$pid 2>/dev/null; exit 1; }
  sleep 1
  kill -TERM \$pid; wait \$pid
}
start first
start second
INNER
chmod +x "$out/window_first_start.inner.sh"
xvfb-run -a -s "-screen 0 1280x720x24" "$out/window_first_start.inner.sh" || exit 1

fail() { echo "window_first_start: $*"; exit 1; }
for run in first second; do
  errs="$out/first_start_$run.stderr"
  echo "--- $run start:"; cat "$errs"
  grep -q "^ALSA lib" "$errs" && fail "the sound library's own lines reached the terminal on the $run start"
  [ "$(grep -c "plays silently" "$errs")" -le 1 ] || fail "more than one line about the sound on the $run start"
done
grep -q '"fullscreen": *0' "$settings" || fail "the first start did not write $settings"
others=$(grep -v "plays silently" "$out/first_start_second.stderr")
[ -z "$others" ] || fail "the second start said more than the sound line: $others"
echo "window_first_start: first and second start quiet, window settings kept"
