#!/usr/bin/env bash
# A long monkey campaign: the real game under seeded random input, the
# invariants checked after every event (see src/platform/autoplay/monkey.h).
#   tools/monkey.sh [EVENTS] [SEEDS] [TRICKS]
# EVENTS in all (default 1000000), shared out over SEEDS seeds (default 10,
# seeds 1..SEEDS; the odd ones from a first run, the even ones with every
# level open: tools/monkey_store.sh) run side by side; TRICKS defaults to
# build/tricks (use build-asan/tricks for the sanitizers). Prints one summary line; for each
# failing seed its message and the play script that replays it.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
events=${1:-1000000}
seeds=${2:-10}
tricks=$(realpath "${3:-$here/build/tricks}")
work=$(mktemp -d /tmp/tricks_monkey_XXXXXX)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:exitcode=86} UBSAN_OPTIONS=${UBSAN_OPTIONS:-exitcode=87:print_stacktrace=1}
per=$(( (events + seeds - 1) / seeds ))
start=$(date +%s)
for seed in $(seq 1 "$seeds"); do
  # Each seed's store in a folder of its own: the stats beside it too.
  mkdir -p "$work/seed$seed"
  "$here/tools/monkey_store.sh" "$seed" "$work/seed$seed/store.json"
  "$tricks" --headless --monkey "$seed" --events "$per" --store "$work/seed$seed/store.json" \
    >"$work/seed$seed.out" 2>"$work/seed$seed.err" &
done
wait
failed=0 frames=0 starts=0 most=0
for seed in $(seq 1 "$seeds"); do
  line=$(grep '^monkey: seed .*0 failures$' "$work/seed$seed.out" || true)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    echo "--- seed $seed:" >&2
    grep -v '^  log:' "$work/seed$seed.err" | head -n 30 >&2
  else
    f=$(sed -n 's/.* \([0-9]*\) frames.*/\1/p' <<<"$line"); frames=$((frames + f))
    s=$(sed -n 's/.* \([0-9]*\) starts.*/\1/p' <<<"$line"); starts=$((starts + s))
    l=$(sed -n 's/.* \([0-9]*\) levels played.*/\1/p' <<<"$line"); [ "${l:-0}" -gt "$most" ] && most=$l
  fi
done
echo "monkey: $((per * seeds)) events over $seeds seeds of $per, $starts starts of the game, $frames frames, up to $most levels played by one seed, $(( $(date +%s) - start )) s: $failed failing seeds"
if [ "$failed" -eq 0 ]; then rm -rf "$work"; else echo "monkey: the runs are kept in $work" >&2; exit 1; fi
