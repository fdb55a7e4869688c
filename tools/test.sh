#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, then the
# web edition (tools/web.sh): every play script against its WebAssembly
# build under node, and the page in Debian's chromium (tests/web/).
# With --sanitize: the same in build-asan/ under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a minute
# (tools/fuzz.sh, with clang).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/setup.sh"
# Every C++ file is as Debian 12's clang-format 14 leaves it under
# .clang-format; to fix: clang-format -i FILE...
if ! find "$here/src" "$here/tests" "$here/bench" \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror; then
  echo "test: the files above differ from clang-format" >&2
  exit 1
fi
dir="$here/build"
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  dir="$here/build-asan"
  extra=(-DTRICKS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S "$here" -B "$dir" -DTRICKS_WERROR=ON "${extra[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A sanitizer finding must not pass for a script that expects exit status 1.
export ASAN_OPTIONS=detect_leaks=0:exitcode=86 UBSAN_OPTIONS=exitcode=87:print_stacktrace=1
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
if [ "${1:-}" = "--sanitize" ]; then
  "$here/tools/fuzz.sh" 60
else
  "$here/tools/web.sh"
  ctest --test-dir "$here/build-web" --output-on-failure -j"$(nproc)"
  (cd "$here/tests/web" && npm ci --no-audit --no-fund --loglevel=error && node --test --test-concurrency=1 page.test.mjs)
fi
