#!/usr/bin/env bash
# The command line as people expect it: --help and --version answer on
# standard output with status 0; a mistake names the argument at fault in
# its first line on stderr, then the usage, with status 2.
# Usage: command_line.sh TRICKS VERSION OUTDIR
set -u
tricks=$(realpath "$1"); version=$2; out=${3:-/tmp/command_line}
mkdir -p "$out"
failed=0
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }

# arguments | status | the stream that answers | its first line (- for any)
while IFS='|' read -r args want stream first; do
  args=$(trim "$args"); want=$(trim "$want"); stream=$(trim "$stream"); first=$(trim "$first")
  [ -z "$args" ] && continue
  # shellcheck disable=SC2086
  (cd "$out" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$tricks" \
     --store "$out/store.json" $args >"$out/stdout" 2>"$out/stderr")
  rc=$?
  other=stderr; [ "$stream" = stderr ] && other=stdout
  got=$(head -n 1 "$out/$stream")
  why=
  [ "$rc" = "$want" ] || why="exit status $rc, expected $want"
  [ -z "$why" ] && [ "$first" != "-" ] && [ "$got" != "$first" ] && why="first line on $stream: '$got', expected '$first'"
  [ -z "$why" ] && [ "$want" = 2 ] && ! sed -n 2p "$out/stderr" | grep -q '^usage: tricks ' && why="no usage after the mistake"
  [ -z "$why" ] && [ "$want" = 0 ] && [ "$first" != "-" ] && [ -s "$out/$other" ] && why="unexpected $other: $(head -n 3 "$out/$other")"
  if [ -n "$why" ]; then echo "command_line: tricks $args: $why"; failed=$((failed + 1)); fi
done <<TABLE
--help                                  | 0 | stdout | usage: tricks [--content DIR] [--font FILE] [--store FILE] [--scene PATH] [--lang zh|en] [--no-ads] [--log debug|warning]
-h                                      | 0 | stdout | usage: tricks [--content DIR] [--font FILE] [--store FILE] [--scene PATH] [--lang zh|en] [--no-ads] [--log debug|warning]
--headless --fps 30 --help              | 0 | stdout | usage: tricks [--content DIR] [--font FILE] [--store FILE] [--scene PATH] [--lang zh|en] [--no-ads] [--log debug|warning]
--version                               | 0 | stdout | tricks $version
--headless --fps=30 --width=1280 --frames 2 | 0 | stdout | -
--bogus                                 | 2 | stderr | tricks: unknown option '--bogus'
-x                                      | 2 | stderr | tricks: unknown option '-x'
stray                                   | 2 | stderr | tricks: unexpected argument 'stray'
--headless --fps                        | 2 | stderr | tricks: --fps needs a value (N)
--fps 0                                 | 2 | stderr | tricks: --fps N: '0' is not a whole number from 1 to 1000
--fps 30x                               | 2 | stderr | tricks: --fps N: '30x' is not a whole number from 1 to 1000
--fps=                                  | 2 | stderr | tricks: --fps needs a value (N), got none
--width 99999999999999999999            | 2 | stderr | tricks: --width W: '99999999999999999999' is not a whole number from 100 to 10000
--width 99                              | 2 | stderr | tricks: --width W: '99' is not a whole number from 100 to 10000
--frames -1                             | 2 | stderr | tricks: --frames N: '-1' is not a whole number from 0 to 10000000
--headless --monkey 1e3 --events 5      | 2 | stderr | tricks: --monkey SEED: '1e3' is not a whole number from 0 to 18446744073709551615
--headless --monkey 1 --events -5       | 2 | stderr | tricks: --events N: '-5' is not a whole number from 0 to 1000000000
--log loud                              | 2 | stderr | tricks: --log LEVEL: 'loud' is not debug or warning
--no-ads=yes                            | 2 | stderr | tricks: --no-ads takes no value, got '--no-ads=yes'
--headless --lang en --frames 2         | 0 | stdout | -
--headless --lang=zh --frames 2         | 0 | stdout | -
--lang fr                               | 2 | stderr | tricks: --lang CODE: 'fr' is not zh or en
--lang EN                               | 2 | stderr | tricks: --lang CODE: 'EN' is not zh or en
--lang                                  | 2 | stderr | tricks: --lang needs a value (CODE)
--monkey 3 --events 10                  | 2 | stderr | tricks: --monkey plays only with --headless and without --script
--headless --monkey 3 --script x.play   | 2 | stderr | tricks: --monkey plays only with --headless and without --script
TABLE
[ "$failed" = 0 ] || { echo "command_line: $failed rows failed"; exit 1; }
echo "command_line: every row answered as expected"
