#!/usr/bin/env bash
# Resident memory of the game inside a level, as a player's machine holds
# it: a real window under Xvfb drawn by SDL's software renderer, level 1
# entered from the menu with the mouse, the resident set read from /proc
# once the level has settled. Prints each run and the median in MB.
# With "tour", every level is unlocked and the mouse goes through all 28
# twice (into each, then back to level selection through the pause
# dialog); the figure of a run is the largest resident set of the second
# round's 28 levels, each read once the level has settled.
# Usage: level_memory.sh TRICKS [RUNS] [tour]
set -euo pipefail
tricks=$1; runs=${2:-3}; tour=${3:-}
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || { echo "level_memory: no $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/inner.sh" <<'INNER'
#!/usr/bin/env bash
set -u
tricks=$1; store=$2
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
"$tricks" --store "$store" 2>/dev/null & pid=$!
win=
for i in $(seq 1 50); do
  win=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n 1)
  [ -n "$win" ] && break; sleep 0.2
done
[ -n "$win" ] || { kill $pid; exit 1; }
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "$3"; }
rss() { awk '/^VmRSS:/{print $2}' /proc/$pid/status; }
sleep 5     # the start screen gives way to the menu after 3 s
click 480 228 1.5   # play: level selection
if [ "$TOUR" != tour ]; then
  click 200 200 3   # level 1
  rss
  kill $pid
  exit 0
fi
page=0 most=0
for round in 1 2; do
  for n in $(seq 1 28); do
    want=$(((n - 1) / 4))
    while [ $page -lt $want ]; do click 912 270 0.5; page=$((page + 1)); done
    while [ $page -gt $want ]; do click 48 270 0.5; page=$((page - 1)); done
    click $((225 + 170 * ((n - 1) % 4))) 274 1.5   # the level
    if [ $round = 2 ]; then kb=$(rss); [ "$kb" -gt "$most" ] && most=$kb; fi
    click 40 29 0.5     # pause
    click 480 368 0.6   # back to level selection, on the level's page
  done
done
echo "$most"
kill $pid
INNER
chmod +x "$work/inner.sh"
sizes=()
unlocked='"onePlay":"false","coin":20'
for i in $(seq 0 27); do unlocked+=",\"level$i\":1"; done
for r in $(seq 1 "$runs"); do
  rm -f "$work/store.json"*
  [ "$tour" = tour ] && printf '{%s}' "$unlocked" > "$work/store.json"
  kb=$(TOUR=$tour xvfb-run -a -s "-screen 0 1280x720x24" "$work/inner.sh" "$tricks" "$work/store.json" | tail -n 1)
  [ -n "$kb" ] || { echo "level_memory: run $r did not reach a level" >&2; exit 1; }
  mb=$(awk -v k="$kb" 'BEGIN{printf "%.1f", k / 1024}')
  echo "run $r: $mb MB"
  sizes+=("$mb")
done
printf '%s\n' "${sizes[@]}" | sort -n | awk '{v[NR]=$1} END{print "median: " v[int((NR+1)/2)]}'
