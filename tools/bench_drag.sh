#!/usr/bin/env bash
# For bench/frame_cpu (tools/bench.sh): from the main menu of the game whose
# process is $TRICKS_PID, into level 1, and the gong taken and dragged to
# and fro for 8 seconds in the background, so that every frame is redrawn.
set -u
win=""
for i in $(seq 1 50); do
  win=$(xdotool search --onlyvisible --pid "$TRICKS_PID" 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || exit 1
xdotool mousemove --window "$win" 480 228 click 1   # play
sleep 1.5
xdotool mousemove --window "$win" 225 274 click 1   # level 1
sleep 2
xdotool mousemove --window "$win" 562 433 mousedown 1   # the gong
(
  end=$(($(date +%s) + 8))
  while [ "$(date +%s)" -lt $end ]; do
    for x in 540 500 460 420 380 420 460 500; do xdotool mousemove --window "$win" $x 433; done
  done
  xdotool mouseup 1
) >/dev/null 2>&1 &
sleep 0.5
