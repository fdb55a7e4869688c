#!/usr/bin/env bash
# Kill -9 at scale. Each campaign runs a play on the real game, kills it at
# a random instant and starts the game again on what is left:
#   play         tests/plays/kill_campaign.play (it earns, spends, wins and
#                skips) from a first start, killed anywhere in it;
#   first-start  the same, killed while the first start seeds the store;
#   skip         tests/plays/kill_skip.play, killed around the skip's pay
#                button (15 coins taken and the next level opened).
# The plays dump the store after each step that writes it, so the dumps
# are the saved versions in order. Each trial checks that the store file is
# exactly one whole version (the last one the play had reached or the
# next, never keys of each), that no won level is lost, and that the
# restarted game reads all of it without a word about damage.
#   tools/killtest.sh [TRIALS] [TRICKS] [CAMPAIGNS]
# TRIALS per campaign (default 1000), TRICKS default build/tricks,
# CAMPAIGNS default "play first-start skip". Prints one summary line a
# campaign; exits 1 when any trial failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
trials=${1:-1000}
tricks=$(realpath "${2:-$here/build/tricks}")
campaigns=${3:-play first-start skip}
work=$(mktemp -d /tmp/tricks_killtest_XXXXXX)
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
python3 - "$tricks" "$here/tests/plays" "$work" "$trials" $campaigns <<'PY' || status=$?
import concurrent.futures, json, os, random, re, shutil, signal, subprocess, sys, threading, time

tricks, plays, work, trials = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
ABSENT = object()

def preset(play):
    with open(play, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#! store: "):
                return line[len("#! store: "):].strip()
    return None

class Run:
    """One run of the game; its dumps are collected as they arrive."""
    def __init__(self, store, script, cwd):
        self.lines, self.times = [], []
        self.arrived = threading.Condition()
        self.start = time.monotonic()
        self.p = subprocess.Popen([tricks, "--headless", "--store", store, "--script", script],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=cwd)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.p.stdout:
            with self.arrived:
                if line.endswith(b"\n"):  # a line cut by the kill is no dump
                    self.lines.append(line)
                    self.times.append(time.monotonic() - self.start)
                self.arrived.notify_all()
        with self.arrived:
            self.arrived.notify_all()

    def wait_for(self, n):
        with self.arrived:
            while len(self.lines) < n and self.reader.is_alive():
                self.arrived.wait(0.05)

    def finish(self, kill=False):
        if kill:
            self.p.send_signal(signal.SIGKILL)
        code = self.p.wait()
        self.reader.join()
        return code

    def stores(self):
        return [json.loads(l)["store"] for l in self.lines]

def levels(state):
    return {k for k, v in state.items() if re.fullmatch(r"level\d+", k) and v == 1}

def prepare(d, play):
    os.mkdir(d)
    store = os.path.join(d, "store.json")
    text = preset(play)
    if text:
        with open(store, "w") as f:
            f.write(text + "\n")
    return store

class Campaign:
    def __init__(self, name, play, when):
        self.name, self.play, self.when = name, os.path.join(plays, play), when
        ref = Run(prepare(os.path.join(work, name + "-reference"), self.play), self.play, work)
        if ref.finish() != 0:
            sys.exit("killtest: the play itself fails: " + self.play)
        text = preset(self.play)
        self.versions = [json.loads(text) if text else {}] + ref.stores()
        self.times = ref.times
        self.kills_after = [0] * len(self.versions)

    # When to kill: seconds to wait, after the given number of dumps.
    def instant(self, rng):
        after, lo, hi = self.when(self.times)
        return after, rng.uniform(lo, hi)

    def trial(self, n):
        rng = random.Random(self.name + str(n))
        d = os.path.join(work, "%s-%d" % (self.name, n))
        store = prepare(d, self.play)
        after, delay = self.instant(rng)
        run = Run(store, self.play, d)
        run.wait_for(after)
        time.sleep(delay)
        run.finish(kill=True)
        reached = min(len(run.lines), len(self.versions) - 1)  # versions[reached] was on disk at the kill
        self.kills_after[reached] += 1
        why = self.check(store, d, reached)
        if not why:
            shutil.rmtree(d)
        return why

    def check(self, store, d, reached):
        before = self.versions[reached]
        after = self.versions[min(reached + 1, len(self.versions) - 1)]
        left = {}
        if os.path.exists(store):
            try:
                with open(store, encoding="utf-8") as f:
                    left = json.load(f)
            except ValueError as e:
                return "corrupt store file (%s)" % e
        if left != before and left != after:
            mixed = sorted(k for k in set(left) | set(before) | set(after)
                           if left.get(k, ABSENT) != before.get(k, ABSENT) or left.get(k, ABSENT) != after.get(k, ABSENT))
            return "after dump %d the store holds %s, neither version %s nor %s (keys %s)" % (
                reached, json.dumps(left), json.dumps(before), json.dumps(after), ", ".join(mixed))
        if not levels(before) <= levels(left):
            return "won levels lost: %s" % sorted(levels(before) - levels(left))
        if not left:
            return None  # nothing written yet: a first start follows
        read_back = os.path.join(work, "read_back.play")
        again = Run(store, read_back, d)
        if again.finish() != 0 or not again.lines:
            return "the restart failed"
        seen = again.stores()[0]
        # A start may add keys of its own (marks it derives from older ones),
        # never change or drop what the file holds.
        if any(seen.get(k, ABSENT) != v for k, v in left.items()):
            return "the restart reads %s, the file holds %s" % (json.dumps(seen), json.dumps(left))
        return None

    def run(self, trials):
        failures = 0
        jobs = max(1, (os.cpu_count() or 2) // 2)
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for n, why in enumerate(pool.map(self.trial, range(trials))):
                if why:
                    failures += 1
                    print("killtest: %s trial %d: %s" % (self.name, n, why), file=sys.stderr)
        print("killtest %s: %d trials of kill -9 over %d versions (kills after each: %s), %.0f s: "
              "%d damaged or mixed files" % (self.name, trials, len(self.versions) - 1,
                                             " ".join(map(str, self.kills_after)), time.monotonic() - start, failures))
        return failures

with open(os.path.join(work, "read_back.play"), "w") as f:
    f.write("dump\n")

# Kill windows, from the reference run's dump times: anywhere in the play;
# from the start to a little past the first dump (the seeding is done
# before it); from the dump before the pay button to a little past the
# one after it.
kinds = {
    "play": ("kill_campaign.play", lambda t: (0, 0, t[-1])),
    "first-start": ("kill_campaign.play", lambda t: (0, 0, t[0] * 1.2)),
    "skip": ("kill_skip.play", lambda t: (2, 0, (t[2] - t[1]) * 1.5)),
}
failed = 0
for name in sys.argv[5:]:
    if name not in kinds:
        sys.exit("killtest: no campaign '%s' (play, first-start, skip)" % name)
    failed += Campaign(name, *kinds[name]).run(trials)
sys.exit(1 if failed else 0)
PY
if [ "$status" != 0 ]; then
  keep=1
  echo "killtest: the failed trials are kept in $work" >&2
fi
exit $status
