#!/usr/bin/env bash
# Resident memory of the game inside a level, as a player's machine holds
# it: a real window under Xvfb drawn by SDL's software renderer, level 1
# entered from the menu with the mouse, the resident set read from /proc
# once the level has settled. Prints each run and the median in MB.
# Usage: level_memory.sh TRICKS [RUNS]
set -euo pipefail
tricks=$1; runs=${2:-3}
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
sleep 5     # the start screen gives way to the menu after 3 s
xdotool mousemove --window "$win" 480 228 click 1   # play: level selection
sleep 1.5
xdotool mousemove --window "$win" 200 200 click 1   # level 1
sleep 3
awk '/^VmRSS:/{print $2}' /proc/$pid/status
kill $pid
INNER
chmod +x "$work/inner.sh"
sizes=()
for r in $(seq 1 "$runs"); do
  rm -f "$work/store.json"*
  kb=$(xvfb-run -a -s "-screen 0 1280x720x24" "$work/inner.sh" "$tricks" "$work/store.json" | tail -n 1)
  [ -n "$kb" ] || { echo "level_memory: run $r did not reach a level" >&2; exit 1; }
  mb=$(awk -v k="$kb" 'BEGIN{printf "%.1f", k / 1024}')
  echo "run $r: $mb MB"
  sizes+=("$mb")
done
printf '%s\n' "${sizes[@]}" | sort -n | awk '{v[NR]=$1} END{print "median: " v[int((NR+1)/2)]}'
