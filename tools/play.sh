#!/usr/bin/env bash
# Builds the game and starts it in a window. Extra arguments go to tricks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/setup.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target tricks
exec "$here/build/tricks" "$@"
