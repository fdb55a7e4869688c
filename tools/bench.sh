#!/usr/bin/env bash
# Runs the benchmarks of one or more builds and prints one table: a column
# of medians per build and, with two or more, the ratio of the last to the
# first. Timings on a shared machine only mean something as ratios within
# one run, so compare builds by naming them all in the same call:
#   tools/bench.sh                       the build in build/
#   tools/bench.sh OLD_BUILD NEW_BUILD   both, one after the other
# BENCH_FILTER=REGEX runs only the benchmarks it matches; BENCH_REPS=N
# repetitions of each (median of them, default 3). The first-present rows
# time a real window under Xvfb (when installed) from exec to its first
# frame, with OpenGL (Mesa's software rasteriser) and with SDL's software
# renderer, and a bare SDL2 window's (bench/floor_present, the floor) with
# the latter, and the game's over the floor's; the memory row is the window's resident set inside level 1
# with SDL's software renderer (tools/level_memory.sh, with xdotool), in MB,
# and the largest in any level while the mouse goes through all 28 levels a
# second time (one run: it takes three minutes a build).
# The frame CPU rows give the 99th percentile of the main thread's CPU time
# per frame in that window over 5 seconds (the median of that over the
# repetitions): in the main menu, still, and in level 1 while a finger
# (xdotool) drags the gong about, which draws every frame anew.
# The web rows time the web edition in build-web/ (BENCH_WEB names another;
# tools/web.sh builds it) in Debian's chromium from loopback, beside the
# last build's column (tests/web/bench.mjs): navigation to the first frame
# on a first visit (and from a reload with a tour's rasters kept), the
# longest frame while the menu turns to level
# selection and then level 1 (between the browser's frames, and of the
# game's own), what the first audio context cost at the first touch, the
# sound's underruns, the worst of the 28 levels' loads on a first and a
# second visit (each level named below the table), the longest game frame
# while the player looks at level selection before each click (as it
# prepares the next levels' pictures), and the page's files
# gzip-compressed, in MB.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$here/build"
reps=${BENCH_REPS:-3}
filter=${BENCH_FILTER:-.}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

k=0
for dir in "$@"; do
  k=$((k + 1))
  for b in frame_bench game_bench; do
    [ -x "$dir/bench/$b" ] || { echo "bench.sh: no $dir/bench/$b (build it first)" >&2; exit 1; }
    "$dir/bench/$b" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
      --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
      --benchmark_format=json --benchmark_out="$out/$k.$b.json" >/dev/null
  done
  if command -v xvfb-run >/dev/null && [ -x "$dir/bench/first_present" ] && [[ "first present" =~ $filter ]]; then
    for renderer in opengl software; do
      store="$out/$k.store.json"
      xvfb-run -a -s "-screen 0 1280x720x24" env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER=$renderer \
        "$dir/bench/first_present" --runs "$((reps * 2 + 1))" -- "$dir/tricks" --store "$store" \
        > "$out/$k.present.$renderer.txt" 2>/dev/null || echo "median: nan" > "$out/$k.present.$renderer.txt"
    done
    # The floor: a bare SDL2 window's first frame, the newest build's
    # program serving a build that has none of its own.
    floor="$dir/bench/floor_present"
    [ -x "$floor" ] || floor="${!#}/bench/floor_present"
    if [ -x "$floor" ]; then
      xvfb-run -a -s "-screen 0 1280x720x24" env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER=software \
        "$dir/bench/first_present" --runs "$((reps * 2 + 1))" -- "$floor" \
        > "$out/$k.present.floor.txt" 2>/dev/null || echo "median: nan" > "$out/$k.present.floor.txt"
    fi
  fi
  if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && [[ "resident memory" =~ $filter ]]; then
    "$here/tools/level_memory.sh" "$dir/tricks" "$reps" > "$out/$k.memory.txt" 2>/dev/null ||
      echo "median: nan" > "$out/$k.memory.txt"
  fi
  # A tour takes three minutes; its figure hardly moves from run to run.
  if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && [[ "resident memory tour" =~ $filter ]]; then
    "$here/tools/level_memory.sh" "$dir/tricks" 1 tour > "$out/$k.tour.txt" 2>/dev/null ||
      echo "median: nan" > "$out/$k.tour.txt"
  fi
  # The frame timer is the game's business only through its pipe: the
  # newest build's serves a build that has none of its own.
  frame_cpu="$dir/bench/frame_cpu"
  [ -x "$frame_cpu" ] || frame_cpu="${!#}/bench/frame_cpu"
  if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && [ -x "$frame_cpu" ] &&
     [[ "menu level1" =~ $filter || "$filter" = . ]]; then
    for renderer in opengl software; do
      for scene in menu level1; do
        then=()
        [ $scene = level1 ] && then=(--then "$here/tools/bench_drag.sh")
        for rep in $(seq 1 "$reps"); do
          rm -f "$out/$k.store.json"*
          xvfb-run -a -s "-screen 0 1280x720x24" env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER=$renderer \
            "$frame_cpu" --warmup 4 "${then[@]}" --seconds 5 -- "$dir/tricks" --store "$out/$k.store.json" \
            > "$out/$k.cpu.$renderer.$scene.$rep.txt" 2>/dev/null || echo "p99: nan" > "$out/$k.cpu.$renderer.$scene.$rep.txt"
        done
      done
    done
  fi
done

web=${BENCH_WEB:-$here/build-web}
if [ -f "$web/index.html" ] && [ -d "$here/tests/web/node_modules" ] && [[ "web" =~ $filter || "$filter" = . ]]; then
  node "$here/tests/web/bench.mjs" "$web" "$((reps * 2 + 1))" > "$out/web.txt" 2>/dev/null ||
    echo "first frame: nan" > "$out/web.txt"
fi

python3 - "$out" "$@" <<'PY'
import glob, json, os, re, sys
out, dirs = sys.argv[1], sys.argv[2:]
cols = []  # per build: name -> ms
for k in range(1, len(dirs) + 1):
    col = {}
    for b in ("frame_bench", "game_bench"):
        with open(os.path.join(out, f"{k}.{b}.json")) as f:
            text = f.read()
        # A filter that picks none of a program's benchmarks leaves no report.
        # One repetition has no aggregates: its single run is the median.
        for r in json.loads(text)["benchmarks"] if text.strip() else []:
            single = r.get("run_type") == "iteration" and r.get("repetitions", 1) <= 1
            if r.get("aggregate_name") != "median" and not single:
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r["time_unit"]]
            col[r.get("run_name", r["name"])] = r["real_time"] * scale
    for renderer in ("opengl", "software"):
        p = os.path.join(out, f"{k}.present.{renderer}.txt")
        if os.path.exists(p):
            m = re.search(r"median: (\S+)", open(p).read())
            col[f"first present, window, {renderer} (exec to frame)"] = float(m.group(1)) if m else float("nan")
    p = os.path.join(out, f"{k}.present.floor.txt")
    if os.path.exists(p):
        m = re.search(r"median: (\S+)", open(p).read())
        floor = float(m.group(1)) if m else float("nan")
        col["first present, bare SDL2 window (the floor), software"] = floor
        game = col.get("first present, window, software (exec to frame)")
        if game is not None and floor > 0:
            col["first present, software, game / floor (times)"] = game / floor
    p = os.path.join(out, f"{k}.memory.txt")
    if os.path.exists(p):
        m = re.search(r"median: (\S+)", open(p).read())
        col["resident memory in level 1, window, software (MB)"] = float(m.group(1)) if m else float("nan")
    p = os.path.join(out, f"{k}.tour.txt")
    if os.path.exists(p):
        m = re.search(r"median: (\S+)", open(p).read())
        col["resident memory, most in a level of a 2nd tour of all 28 (MB)"] = float(m.group(1)) if m else float("nan")
    for renderer in ("opengl", "software"):
        for scene, what in (("menu", "menu, still"), ("level1", "level 1, dragging")):
            p99s = []
            for p in sorted(glob.glob(os.path.join(out, f"{k}.cpu.{renderer}.{scene}.*.txt"))):
                m = re.search(r"p99: (\S+)", open(p).read())
                p99s.append(float(m.group(1)) if m else float("nan"))
            if p99s:  # the median of the runs' 99th percentiles
                col[f"frame CPU p99, window, {renderer}, {what}"] = sorted(p99s)[len(p99s) // 2]
    cols.append(col)
web = os.path.join(out, "web.txt")
if os.path.exists(web):
    rows = dict(l.split(": ", 1) for l in open(web).read().splitlines() if ": " in l)
    for key, name in (("first frame", "web: navigation to first frame, chromium, loopback"),
                      ("screen change", "web: longest frame at a screen change, chromium"),
                      ("screen change, game frame", "web: longest game frame at a screen change"),
                      ("sound start", "web: the first audio context, at the first touch"),
                      ("first touch, game frame", "web: the game frame that takes the first touch"),
                      ("sound start, game frame", "web: the game frame that opens the sound"),
                      ("sound underruns", "web: sound underruns, quanta (count)"),
                      ("first frame, second visit", "web: reload to first frame, a tour's rasters kept"),
                      ("level load, first visit", "web: worst level load, first visit"),
                      ("level load, second visit", "web: worst level load, second visit"),
                      ("level load, browser frame, first visit", "web: worst level load, browser frame, first visit"),
                      ("level load, browser frame, second visit", "web: worst level load, browser frame, 2nd visit"),
                      ("selection look, game frame, first visit", "web: longest game frame, selection look, 1st visit"),
                      ("transfer", "web: transfer, gzip (MB)")):
        if key in rows:
            cols[-1][name] = float(rows[key].split()[0])
names = []
for c in cols:
    names += [n for n in c if n not in names]
heads = [os.path.normpath(d)[-12:] for d in dirs]
w = max(len(n) for n in names)
line = f"{'benchmark (median ms)':<{w}}" + "".join(f" {h:>12}" for h in heads) + ("      ratio" if len(cols) > 1 else "")
print(line)
print("-" * len(line))
for n in names:
    vals = [c.get(n) for c in cols]
    row = f"{n:<{w}}" + "".join(f" {v:12.3f}" if v is not None else f" {'-':>12}" for v in vals)
    if len(cols) > 1 and vals[0] and vals[-1]:
        row += f" {vals[-1] / vals[0]:10.2f}"
    print(row)
if os.path.exists(web):
    for key in ("level load, first visit", "level load, second visit", "level loads", "level loads, browser frames",
                "selection looks", "rasters, first visit", "rasters, second visit"):
        if key in rows:
            print(f"web: {key}: {rows[key]}")
PY
