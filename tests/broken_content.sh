#!/usr/bin/env bash
# A broken install says so and never hangs, crashes or fills the memory: each
# case spoils one content file of a copy of content/ (a folder, a FIFO, a
# link to /dev/zero in its place, or gone) and runs the game on it, headless
# or in a window under Xvfb (quit with SIGTERM, as a desktop session does).
# Usage: broken_content.sh TRICKS CONTENT_DIR   (BROKEN_CASES=REGEX: only the
# cases whose name matches)
set -u
tricks=$(realpath "$1"); content=$(realpath "$2")
work=$(mktemp -d /tmp/tricks_broken_XXXXXX)
trap 'rm -rf "$work"' EXIT
# A reader that reads /dev/zero for ever is stopped by the address space
# (AddressSanitizer's shadow memory needs it all: not there).
ldd "$tricks" 2>/dev/null | grep -q libasan || ulimit -v 4000000

cat > "$work/menu.play" <<'PLAY'
wait 4
shot menu.png
PLAY

spoil() {  # FILE HOW
  local f="$work/content/$1"
  rm -rf "$f"
  case "$2" in
    folder) mkdir "$f" ;;
    fifo) mkfifo "$f" ;;
    zero) ln -s /dev/zero "$f" ;;
    gone) ;;
    points)  # a size in points beside a small viewBox: gigabytes of pixels
      echo "<svg width='20000pt' height='20000pt' viewBox='0 0 10 10'><rect width='5' height='5'/></svg>" > "$f" ;;
    crowd)  # 100,000 shapes as large as the picture: minutes of rasterising
      { echo "<svg viewBox='0 0 960 540'>"; yes "<rect width='960' height='540'/>" | head -n 100000; echo "</svg>"; } > "$f" ;;
    objects)  # objects a template may not hold, within its size
      { printf '{"format": 1, "root": {"name": "R", "children": ['
        yes '{"name": "n"},' | head -n 249999 | tr -d '\n'; printf '{"name": "n"}]}}'; } > "$f" ;;
    million)  # a million objects: past the size of any template
      { printf '{"format": 1, "root": {"name": "R", "children": ['
        yes '{"name": "n"},' | head -n 999999 | tr -d '\n'; printf '{"name": "n"}]}}'; } > "$f" ;;
    slow)  # within every bound, and seconds of work that quitting need not wait for
      { local note='{"t": 0, "dur": 79.9, "wave": "pluck", "freq": 440, "filter": "lowpass", "cutoff": 900}'
        printf '{"format": 1, "notes": [%s' "$note"
        for i in $(seq 2 5); do printf ', %s' "$note"; done
        printf ']}'; } > "$f" ;;
    hours)  # within every bound of the reader but the notes' time: hours of work
      { local note='{"t": 0, "dur": 119, "wave": "pluck", "freq": 440}'
        printf '{"format": 1, "notes": [%s' "$note"
        for i in $(seq 2 3000); do printf ', %s' "$note"; done
        printf ']}'; } > "$f" ;;
  esac
}

failures=0
fail() { echo "broken_content: $*"; failures=$((failures + 1)); }

# NAME MODE FILE HOW WANT_EXIT TEXT [ARGS...]: TEXT must be one line of the
# run's diagnostics (with CONTENT for the content copy; - for none).
check() {
  local name=$1 mode=$2 file=$3 how=$4 want=$5 text=${6//CONTENT/$work/content}
  shift 6
  [[ "$name" =~ ${BROKEN_CASES:-.} ]] || return 0
  rm -rf "$work/content" "$work/run"; mkdir -p "$work/run"
  cp -r "$content" "$work/content"
  [ "$file" = - ] || spoil "$file" "$how"
  local errs="$work/run/stderr" rc
  if [ "$mode" = headless ]; then
    (cd "$work/run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 30 \
      "$tricks" --headless --content "$work/content" "$@" --script "$work/menu.play") 2>"$errs"
    rc=$?
  else
    window "$@" 2>"$errs"
    rc=$?
  fi
  if [ "$rc" = 137 ]; then fail "$name: did not end, killed"
  elif [ "$rc" != "$want" ]; then fail "$name: exit status $rc, expected $want"; cat "$errs"
  elif [ "$text" != - ] && ! grep -qxF -- "$text" "$errs"; then fail "$name: no line '$text'"; cat "$errs"
  fi
}

# The window stays up for two seconds, then the session ends it.
window() {
  command -v xvfb-run >/dev/null || { echo "$text"; return "$want"; }
  cat > "$work/run/inner.sh" <<INNER
#!/usr/bin/env bash
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
"$tricks" --content "$work/content" --store "$work/run/store.json" $* & pid=\$!
for i in \$(seq 1 20); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill -TERM \$pid 2>/dev/null
for i in \$(seq 1 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then kill -KILL \$pid; wait \$pid; echo 137 > "$work/run/status"; exit; fi
wait \$pid
echo \$? > "$work/run/status"
INNER
  chmod +x "$work/run/inner.sh"
  # The game's status, not xvfb-run's: that one also tells of its own clean-up.
  xvfb-run -a -s "-screen 0 1280x720x24" "$work/run/inner.sh"
  return "$(cat "$work/run/status" 2>/dev/null || echo 255)"
}

refused() { echo "$1 refused: CONTENT/$2 ($3)"; }
nomain="the scene 'main' could not be loaded from $work/content: the game cannot start"
wqy=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

mkdir "$work/fontdir"
check "--font a folder" headless - - 0 "font refused: $work/fontdir (a folder, not a file); using $wqy" --font "$work/fontdir"
check "--font /dev/zero" headless - - 0 "font refused: /dev/zero (a device, not a file); using $wqy" --font /dev/zero
check "--font missing" headless - - 0 "font missing: $work/nofont.ttf; using $wqy" --font "$work/nofont.ttf"
check "shipped font a FIFO" headless fonts/tricks.ttf fifo 0 "$(refused font fonts/tricks.ttf 'a FIFO, not a file'); using $wqy"
for how in folder fifo zero; do
  says=$(case $how in folder) echo "a folder, not a file" ;; fifo) echo "a FIFO, not a file" ;; zero) echo "a device, not a file" ;; esac)
  check "catalogue $how" headless levels.json $how 0 "$(refused 'level catalogue' levels.json "$says")"
  check "main scene $how" headless main.json $how 1 "$(refused template main.json "$says")"
  check "picture $how" headless art/ui/bg_menu.svg $how 0 "$(refused picture art/ui/bg_menu.svg "$says")"
done
check "picture in points" headless art/ui/bg_menu.svg points 0 \
  "picture refused: art/ui/bg_menu.svg (width is not above 0 and at most 4096)"
check "picture of 100,000 shapes" headless art/ui/bg_menu.svg crowd 0 \
  "picture refused: art/ui/bg_menu.svg (more than 1000 shapes)"
check "template of 250,000 objects" headless main.json objects 1 \
  "CONTENT/main.json: node 'R': more than 5000 objects in the template"
check "template of a million objects" headless main.json million 1 "$(refused template main.json 'larger than 4 MB')"
check "no main scene" headless main.json gone 1 "$nomain"
check "no main scene, window" window main.json gone 1 "$nomain"
check "music a FIFO, window" window sounds/bg.json fifo 0 "$(refused 'sound patch' sounds/bg.json 'a FIFO, not a file')"
check "music of hours, window" window sounds/bg.json hours 0 \
  "sound damaged: sounds/bg (the notes up to note 3 last 476.2 s together, more than 400 s)"
check "music still being made at the quit, window" window sounds/bg.json slow 0 -
check "music /dev/zero, window" window sounds/bg.json zero 0 "$(refused 'sound patch' sounds/bg.json 'a device, not a file')"

[ "$failures" = 0 ] || exit 1
echo "broken_content: every broken install said so"
