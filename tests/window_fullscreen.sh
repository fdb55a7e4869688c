#!/usr/bin/env bash
# The desktop window under Xvfb (1920x1080): F11 makes it fill the screen,
# the choice is kept in the desktop's own settings and comes back at the
# next start, Alt+Enter makes it a window again; the window asks for its
# minimum size and carries an icon.
# Usage: window_fullscreen.sh TRICKS OUTDIR
set -u
tricks=$1; out=${2:-/tmp}
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "window_fullscreen: no xvfb-run, skipped"; exit 0; }
# Fullscreen is the window manager's to grant, as on any desktop.
for tool in openbox xdotool xprop xwininfo import; do
  command -v $tool >/dev/null || { echo "window_fullscreen: no $tool, skipped"; exit 0; }
done
rm -rf "$out/xdg"; mkdir -p "$out/xdg"
settings="$out/xdg/twentyeight/tricks/window.json"
store="$out/window_fullscreen.store.json"; rm -f "$store"*
cat > "$out/window_fullscreen.inner.sh" <<INNER
#!/usr/bin/env bash
set -u
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$out/xdg"
openbox 2>/dev/null & wm=\$!
trap 'kill \$wm 2>/dev/null' EXIT
sleep 1
fail() { echo "window_fullscreen: \$*"; kill \$pid 2>/dev/null; exit 1; }
start() {
  "$tricks" --store "$store" & pid=\$!
  win=
  for i in \$(seq 1 50); do
    win=\$(xdotool search --onlyvisible --pid \$pid 2>/dev/null | head -n 1)
    [ -n "\$win" ] && break; sleep 0.2
  done
  [ -n "\$win" ] || fail "no window"
  sleep 1
}
size() { xwininfo -id \$win | awk '/Width:/{w=\$2} /Height:/{h=\$2} END{print w "x" h}'; }
settle() { sleep 1.5; }
quit() {   # the start screen gives way to the menu after 3 s; Esc there quits
  sleep 3
  xdotool key --window \$win Escape
  for i in \$(seq 1 50); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
  kill -0 \$pid 2>/dev/null && fail "Esc in the main menu did not quit"
  wait \$pid
}

start
[ "\$(size)" = 960x540 ] || fail "first start: window is \$(size), not 960x540"
xprop -id \$win WM_NORMAL_HINTS | grep -q "minimum size: 640 by 360" || fail "no minimum size of 640x360 asked"
xprop -id \$win _NET_WM_ICON | grep -aq "Icon (128 x 128)" || fail "no 128x128 window icon"
xdotool key --window \$win F11; settle
[ "\$(size)" = 1920x1080 ] || fail "F11: window is \$(size), not the whole 1920x1080 screen"
grep -q '"fullscreen": *1' "$settings" || fail "F11 not kept in $settings"
sleep 3
import -window root "$out/fullscreen_1920.png"
quit

start; settle
[ "\$(size)" = 1920x1080 ] || fail "second start: window is \$(size), the fullscreen choice was not restored"
xdotool key --window \$win alt+Return; settle
[ "\$(size)" = 960x540 ] || fail "Alt+Enter: window is \$(size), not back to 960x540"
grep -q '"fullscreen": *0' "$settings" || fail "Alt+Enter not kept in $settings"
xdotool windowsize \$win 640 360; settle
import -window \$win "$out/window_smallest.png"
quit
INNER
chmod +x "$out/window_fullscreen.inner.sh"
xvfb-run -a -s "-screen 0 1920x1080x24" "$out/window_fullscreen.inner.sh" || exit 1
echo "window_fullscreen: F11, restore at start, Alt+Enter, minimum size and icon all answered"
