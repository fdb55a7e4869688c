#!/usr/bin/env bash
# Writes a store for the monkey to start from, so that half of its seeds
# roam every level and not only the first few that a fresh game opens:
#   tools/monkey_store.sh SEED FILE
# An odd seed starts from no store at all (a first run); an even seed from
# a store with every level of the catalogue open and some coins to spend.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seed=$1 file=$2
rm -f "$file" "$file".*
[ $((seed % 2)) -eq 0 ] || exit 0
levels=$(grep -c '"level":' "$here/content/levels.json")
{
  printf '{"onePlay":"false","coin":30'
  for i in $(seq 0 $((levels - 1))); do printf ',"level%d":1' "$i"; done
  printf '}\n'
} > "$file"
