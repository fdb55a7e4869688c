#!/usr/bin/env bash
# Runs one play script headless. Lines at the top of a script may say:
#   #! args: --width 1280        extra arguments for tricks
#   #! store: {"coin": 9}        the store file's content before the run
#   #! exit: 1                   the exit status the run must end with
#   #! env: TRICKS_LOG=debug     an environment variable for the run
#   #! stderr: TEXT              a line of the run's diagnostics must contain TEXT
#   #! no stderr: TEXT           no line of the run's diagnostics may contain TEXT
#   #! then: other.play          a further script run on the same store
# Usage: run_play.sh TRICKS SCRIPT OUTDIR
set -u
tricks=$(realpath "$1"); script=$(realpath "$2"); out=${3:-/tmp/plays}
mkdir -p "$out"
name=$(basename "$script" .play)
# The store in a folder of the play's own (stats.json and backups beside
# it), so plays run side by side never share a file; removed when the play
# passes, kept for a look when it fails.
saves="$out/$name.saves"
rm -rf "$saves" "$out/$name.store.json" "$out/$name.store.json".*
mkdir -p "$saves"
store="$saves/store.json"

directive() { sed -n "s/^#! $1: //p" "$2" | head -n 1; }

init=$(directive store "$script")
[ -n "$init" ] && printf '%s\n' "$init" > "$store"

run_one() {
  local s=$1
  local args want env
  args=$(directive args "$s")
  env=$(directive env "$s")
  want=$(directive exit "$s"); want=${want:-0}
  local errs="$out/$name.stderr"
  (cd "$out" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy env $env "$tricks" --headless --store "$store" $args --script "$s") 2>"$errs"
  local rc=$?
  cat "$errs" >&2
  if [ "$rc" != "$want" ]; then
    echo "run_play: $s exited $rc, expected $want" >&2
    return 1
  fi
  local says
  says=$(directive stderr "$s")
  if [ -n "$says" ] && ! grep -qF -- "$says" "$errs"; then
    echo "run_play: $s did not report: $says" >&2
    return 1
  fi
  local quiet
  quiet=$(directive "no stderr" "$s")
  if [ -n "$quiet" ] && grep -qF -- "$quiet" "$errs"; then
    echo "run_play: $s reported what it must not: $quiet" >&2
    return 1
  fi
  local next
  next=$(directive then "$s")
  if [ -n "$next" ]; then run_one "$(dirname "$s")/$next"; fi
}
run_one "$script" && rm -rf "$saves"
