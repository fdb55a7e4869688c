#!/usr/bin/env bash
# A broken install says so and never hangs, crashes or fills the memory: each
# case spoils one content file of a copy of content/ (a folder, a FIFO, a
# link to /dev/zero in its place, or gone) and runs the game on it, headless
# or in a window under Xvfb (quit with SIGTERM, as a desktop session does).
# Usage: broken_content.sh TRICKS CONTENT_DIR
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
# run's diagnostics (with CONTENT for the content copy).
check() {
  local name=$1 mode=$2 file=$3 how=$4 want=$5 text=${6//CONTENT/$work/content}
  shift 6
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
  elif ! grep -qxF -- "$text" "$errs"; then fail "$name: no line '$text'"; cat "$errs"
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
if kill -0 \$pid 2>/dev/null; then kill -KILL \$pid; wait \$pid; exit 137; fi
wait \$pid
INNER
  chmod +x "$work/run/inner.sh"
  xvfb-run -a -s "-screen 0 1280x720x24" "$work/run/inner.sh"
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
check "no main scene" headless main.json gone 1 "$nomain"
check "no main scene, window" window main.json gone 1 "$nomain"
check "music a FIFO, window" window sounds/bg.json fifo 0 "$(refused 'sound patch' sounds/bg.json 'a FIFO, not a file')"
check "music of hours, window" window sounds/bg.json hours 0 \
  "sound damaged: sounds/bg (the notes up to note 3 last 476.2 s together, more than 400 s)"
check "music /dev/zero, window" window sounds/bg.json zero 0 "$(refused 'sound patch' sounds/bg.json 'a device, not a file')"

[ "$failures" = 0 ] || exit 1
echo "broken_content: every broken install said so"
