#!/usr/bin/env bash
# Coverage-guided fuzzing of the template, store, play-script and raster-cache readers
# (libFuzzer, clang, under AddressSanitizer and UndefinedBehaviorSanitizer).
#   tools/fuzz.sh [SECONDS]    each reader for SECONDS (default 60), side by side
# Seeds: tests/fuzz/corpus/<reader>/, every template in content/ and every
# play in tests/plays/. New inputs collect in build-fuzz/corpus/<reader>/.
# A crash leaves build-fuzz/crash-* and fails the run: copy the file into
# tests/fuzz/corpus/<reader>/ (the corpus test then replays it) and fix it.
# Prints one summary line a reader: executions, crashes.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir="$here/build-fuzz"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; skipped" >&2
  exit 0
fi
cmake -S "$here" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRICKS_FUZZ=ON -DTRICKS_TESTS=ON >/dev/null || exit 1
cmake --build "$dir" -j"$(nproc)" --target fuzz_template fuzz_store fuzz_script fuzz_raster >/dev/null || {
  echo "fuzz: the build failed" >&2; exit 1; }

seeds() {
  case "$1" in
    template) find "$here/content" -name '*.json' ;;
    script) find "$here/tests/plays" -name '*.play' ;;
    store) ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
pids=()
for reader in template store script raster; do
  work="$dir/corpus/$reader"
  mkdir -p "$work"
  seeds "$reader" | while read -r f; do cp -n "$f" "$work/" 2>/dev/null; done
  (cd "$dir" && ./tests/fuzz/fuzz_$reader -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 "$work" "$here/tests/fuzz/corpus/$reader" >"$dir/fuzz_$reader.log" 2>&1) &
  pids+=($!)
done
status=0
for i in 0 1 2 3; do wait "${pids[$i]}" || status=1; done
for reader in template store script raster; do
  log="$dir/fuzz_$reader.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  crashes=$(grep -c '^==[0-9]*==ERROR\|^SUMMARY: \|deadly signal\|ALARM: working on the last Unit' "$log" || true)
  echo "fuzz $reader: ${runs:-0} executions in ${seconds}s, ${crashes} crashes"
  [ "${crashes}" = 0 ] || { tail -n 40 "$log" >&2; status=1; }
done
exit $status
