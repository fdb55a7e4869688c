#!/usr/bin/env bash
# Kill -9 at scale: the real game plays tests/plays/kill_campaign.play (it
# earns, spends and wins) on a fresh store and is killed at a random
# instant; then the game is started again on what is left. Each trial
# checks that the store file is whole, that it holds the last complete
# version the play had reached or the next one (a key of each where the
# kill fell between the writes of one step), that no won level is lost,
# and that the restarted game reads all of that, without a word about
# damage.
#   tools/killtest.sh [TRIALS] [TRICKS]   (default 1000 trials, build/tricks)
# Prints one summary line; exits 1 when any trial failed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
trials=${1:-1000}
tricks=$(realpath "${2:-$here/build/tricks}")
work=$(mktemp -d /tmp/tricks_killtest_XXXXXX)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec python3 - "$tricks" "$here/tests/plays/kill_campaign.play" "$work" "$trials" <<'PY'
import concurrent.futures, json, os, random, re, signal, subprocess, sys, time

tricks, play, work, trials = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
ABSENT = object()

def run(store, script, out, err):
    return subprocess.Popen([tricks, "--headless", "--store", store, "--script", script],
                            stdout=out, stderr=err, cwd=work)

def dumps(path):
    states = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if not line.endswith("\n"):
                break  # cut by the kill
            states.append(json.loads(line)["store"])
    return states

# The reference: the whole play once, its dumps the versions in order.
ref_out = os.path.join(work, "reference.out")
with open(ref_out, "w") as out, open(os.devnull, "w") as err:
    start = time.monotonic()
    if run(os.path.join(work, "reference.json"), play, out, err).wait() != 0:
        sys.exit("killtest: the play itself fails: " + play)
    span = time.monotonic() - start
versions = [{}] + dumps(ref_out)
read_back = os.path.join(work, "read_back.play")
with open(read_back, "w") as f:
    f.write("dump\n")

def levels(state):
    return {k for k, v in state.items() if re.fullmatch(r"level\d+", k) and v == 1}

def trial(n):
    rng = random.Random(n)
    d = os.path.join(work, str(n))
    os.mkdir(d)
    store = os.path.join(d, "store.json")
    out_path = os.path.join(d, "play.out")
    with open(out_path, "w") as out, open(os.devnull, "w") as err:
        p = run(store, play, out, err)
        time.sleep(rng.uniform(0, span))
        p.send_signal(signal.SIGKILL)
        p.wait()
    reached = len(dumps(out_path))  # versions[reached] was on disk at the kill
    kills_after[reached] += 1
    before = versions[reached]
    after = versions[min(reached + 1, len(versions) - 1)]
    left = {}
    if os.path.exists(store):
        try:
            with open(store, encoding="utf-8") as f:
                left = json.load(f)
        except ValueError as e:
            return "corrupt store file (%s)" % e
    for k in set(left) | set(before) | set(after):
        if left.get(k, ABSENT) not in (before.get(k, ABSENT), after.get(k, ABSENT)):
            return "after dump %d the store holds %s=%r, neither %r nor %r" % (
                reached, k, left.get(k), before.get(k), after.get(k))
    if not levels(before) <= levels(left):
        return "won levels lost: %s" % sorted(levels(before) - levels(left))
    if not left:
        return None  # nothing written yet: a first start follows
    with open(os.path.join(d, "again.out"), "w") as out, open(os.path.join(d, "again.err"), "w") as err:
        if run(store, read_back, out, err).wait() != 0:
            return "the restart failed"
    again = dumps(os.path.join(d, "again.out"))[0]
    # A start may add keys of its own (marks it derives from older ones),
    # never change or drop what the file holds.
    if any(again.get(k, ABSENT) != v for k, v in left.items()):
        return "the restart reads %s, the file holds %s" % (json.dumps(again), json.dumps(left))
    with open(os.path.join(d, "again.err"), encoding="utf-8", errors="replace") as f:
        said = [l for l in f if "settings:" in l]
    if said:
        return "the restart says: " + said[0].strip()
    for name in os.listdir(d):
        os.remove(os.path.join(d, name))
    os.rmdir(d)
    return None

failures = []
kills_after = [0] * len(versions)
jobs = max(1, (os.cpu_count() or 2) // 2)
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for n, why in enumerate(pool.map(trial, range(trials))):
        if why:
            failures.append((n, why))
            print("killtest: trial %d: %s" % (n, why), file=sys.stderr)
print("killtest: %d trials of kill -9 over a %.1f s play of %d versions (kills after each: %s): "
      "%d corrupt or lost writes" % (trials, span, len(versions) - 1, " ".join(map(str, kills_after)), len(failures)))
sys.exit(1 if failures else 0)
PY
