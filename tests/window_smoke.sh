#!/usr/bin/env bash
# The real desktop build in a real window (under Xvfb): it starts, draws the
# start screen, takes a click and Esc, and quits from the main menu on Esc.
# Usage: window_smoke.sh TRICKS OUTDIR [RENDERER]   (an SDL render driver name;
# none: the game's own choice)
set -u
tricks=$1; out=${2:-/tmp}; renderer=${3:-}
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "window_smoke: no xvfb-run, skipped"; exit 0; }
shot="$out/window_smoke.png"
rm -f "$shot"
store="$out/window_smoke.store.json"; rm -f "$store"*
cat > "$out/window_smoke.inner.sh" <<INNER
#!/usr/bin/env bash
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
export SDL_AUDIODRIVER=dummy
[ -n "$renderer" ] && export SDL_RENDER_DRIVER=$renderer
"$tricks" --store "$store" & pid=\$!
for i in \$(seq 1 50); do
  win=\$(xdotool search --onlyvisible --pid \$pid 2>/dev/null | head -n 1)
  [ -n "\$win" ] && break; sleep 0.2
done
[ -n "\$win" ] || { echo "window_smoke: no window"; kill \$pid; exit 1; }
sleep 6   # the start screen gives way to the main menu after 3 s (slow machines too)
import -window root "$shot"
# The mouse is a finger: a click on the menu's play button opens level
# selection, and Esc (the back key) returns to the menu.
xdotool mousemove --window "\$win" 480 228 click 1
sleep 2
import -window root "$out/window_smoke_select.png"
xdotool key --window "\$win" Escape
sleep 2
import -window root "$out/window_smoke_back.png"
xdotool key --window "\$win" Escape
for i in \$(seq 1 50); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then echo "window_smoke: Esc in the main menu did not quit"; kill \$pid; exit 1; fi
wait \$pid
INNER
chmod +x "$out/window_smoke.inner.sh"
xvfb-run -a -s "-screen 0 1280x720x24" "$out/window_smoke.inner.sh" || exit 1
[ -s "$shot" ] || { echo "window_smoke: no screenshot"; exit 1; }
colours=$(convert "$shot" -format %k info:)
echo "window_smoke: $colours colours in $shot"
[ "$colours" -gt 50 ] || { echo "window_smoke: the window looks blank"; exit 1; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }
differs "$shot" "$out/window_smoke_select.png" || { echo "window_smoke: the click did not open level selection"; exit 1; }
differs "$out/window_smoke_select.png" "$out/window_smoke_back.png" || { echo "window_smoke: Esc did not leave level selection"; exit 1; }
# The menu drawn again where level selection was (in part, by the software
# renderer) is the menu as it was first drawn in full.
differs "$shot" "$out/window_smoke_back.png" && { echo "window_smoke: the menu came back unlike itself"; exit 1; }
echo "window_smoke: menu, click, back key and quit all answered"
