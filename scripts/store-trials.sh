#!/usr/bin/env bash
# Kill -9 and store-fault trials of the preference store, run by hand (not in CI; the fault trials
# mount small tmpfs folders, so they need root). Prints one line per kind of trial with its count
# of failures, and exits non-zero when any trial failed.
#
#   scripts/store-trials.sh [play-trials [burst-trials [fault-trials]]]     (defaults 100 100 100)
#   WEIGHIN=build/release/src/app/weighin scripts/store-trials.sh            (another build)
#   ONLY_FAULTS=locked scripts/store-trials.sh 0 0 100                       (lock trials only)
#
# play:   `weighin sim --autopilot` on one data folder, killed at a random moment; then the store
#         must pass an integrity check, nothing may have been moved aside, "LEVEL" must be at least
#         the last value the trace saw stored, and the next run must start from what is stored.
# burst:  a scenario writes 3000 values one after the other and the game is killed during them;
#         the values of the burst that reached the file must be a gap-free prefix of it.
# faults: a lock held past the busy time-out, a lock held briefly, a store made read-only during
#         play (the folder and prefs.db* made immutable with chattr +i, on the work folder's own
#         file system), a read-only folder (a tmpfs remounted read-only), a full disk during play
#         (a tmpfs filled up), freed again in the run. ONLY_FAULTS picks some of locked,immutable,full.
set -euo pipefail
cd "$(dirname "$0")/.."
export WEIGHIN="${WEIGHIN:-build/debug/src/app/weighin}"
[ -x "$WEIGHIN" ] || { echo "no $WEIGHIN: build first (cmake --build --preset debug)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is needed (scripts/install-deps.sh)" >&2; exit 2; }
exec python3 - "${1:-100}" "${2:-100}" "${3:-100}" <<'PY'
import glob, json, os, random, sqlite3, subprocess, sys, tempfile, threading, time

PLAY, BURST, FAULT = (int(a) for a in sys.argv[1:4])
BIN = os.environ["WEIGHIN"]
NO_STUDIO = "http://127.0.0.1:9"  # nothing listens there: the settings fetch fails at once
work = tempfile.mkdtemp(prefix="weighin-store-trials-")
mounts = []
rng = random.Random(int(os.environ.get("TRIAL_SEED", "1")))


def sim(data, trace, *args, settings=None):
    cmd = [BIN, "sim", "--data", data, "--trace", trace, "--studio", NO_STUDIO] + list(args)
    if settings:
        path = os.path.join(work, "settings-%d.json" % os.getpid())
        with open(path, "w") as f:
            json.dump(settings, f)
        cmd += ["--settings", path]
    return subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def lines(trace):
    out = []
    try:
        with open(trace) as f:
            for line in f:
                try:
                    out.append(json.loads(line))
                except ValueError:
                    pass  # the line the kill cut off
    except FileNotFoundError:
        pass
    return out


def read_store(db):
    """(integrity result, {key: value}) through a reader that changes nothing on disk."""
    if not os.path.exists(db):
        return "missing", {}
    con = sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=5)
    try:
        integrity = con.execute("PRAGMA integrity_check").fetchone()[0]
        values = {k: (t if t is not None else n) for k, n, t in con.execute("SELECT key, num, txt FROM prefs")}
        return integrity, values
    finally:
        con.close()


def asides(folder):
    return glob.glob(os.path.join(folder, "*.corrupt-*"))


def files(folder):
    return sorted(f for f in os.listdir(folder) if not f.endswith(".json") and not f.endswith(".jsonl"))


def stored_changes(trace, key):
    return [l["value"] for l in lines(trace) if l.get("ev") == "prefs" and l.get("key") == key and l.get("stored", True)]


def errors(trace):
    return [l["msg"] for l in lines(trace) if l.get("ev") == "log" and l.get("level") == "error" and "store" in l["msg"]]


def report(name, trials, failures, extra=""):
    print("%-34s %4d trials, %d failed%s" % (name, trials, len(failures), extra))
    for f in failures[:5]:
        print("    " + f)
    return len(failures)


def play_trials(n):
    data = os.path.join(work, "play")
    os.makedirs(data)
    failures, expected = [], 0
    for i in range(n):
        trace = os.path.join(data, "t.jsonl")
        p = sim(data, trace, "--autopilot", "--levels", "100000", "--seed", str(i + 1))
        time.sleep(rng.uniform(0.05, 1.5))
        p.kill()
        p.wait()
        written = stored_changes(trace, "LEVEL")
        integrity, values = read_store(os.path.join(data, "prefs.db"))
        level = values.get("LEVEL", 0)
        why = []
        if integrity != "ok":
            why.append("integrity: " + integrity)
        if asides(data):
            why.append("moved aside: %s" % asides(data))
        played = [l["level"] for l in lines(trace) if l.get("ev") == "level"]
        if played and played[0] != expected:
            why.append("the run played level %s first, the store held %s" % (played[0], expected))
        if written and written[0] not in (expected, expected + 1):
            why.append("the run wrote LEVEL %s first, the store held %s" % (written[0], expected))
        if written and level < written[-1]:
            why.append("LEVEL %s stored, %s was written before the kill" % (level, written[-1]))
        if why:
            failures.append("trial %d: %s" % (i, "; ".join(why)))
        expected = level
        if os.path.exists(trace):
            os.remove(trace)  # a run killed before it opened its trace has none
    return report("kill -9 during play", n, failures, " (LEVEL reached %d)" % expected)


def burst_trials(n, size=3000):
    data = os.path.join(work, "burst")
    os.makedirs(data)
    failures, partial, stored = [], 0, 0
    for i in range(1, n + 1):
        scenario = os.path.join(data, "burst.json")
        with open(scenario, "w") as f:
            json.dump({"prefs": {"B%05d" % k: i * 100000 + k for k in range(size)}}, f)
        p = sim(data, os.path.join(data, "t.jsonl"), "--demo", "--scenario", scenario, "--seconds", "1")
        time.sleep(rng.uniform(0.02, 1.0))
        p.kill()
        p.wait()
        integrity, values = read_store(os.path.join(data, "prefs.db"))
        why = []
        if integrity == "missing" and stored == 0:
            integrity = "ok"  # killed before the store was made
        if integrity != "ok":
            why.append("integrity: " + integrity)
        if asides(data):
            why.append("moved aside")
        got = [values.get("B%05d" % k) for k in range(size)]
        done = 0
        while done < size and got[done] == i * 100000 + done:
            done += 1
        late = [k for k in range(done, size) if got[k] is not None and got[k] // 100000 >= i]
        if late:
            why.append("%d values after the first missing one (B%05d) were stored" % (len(late), done))
        wrong = [k for k in range(size) if got[k] is not None and got[k] % 100000 != k]
        if wrong:
            why.append("%d values are not the ones written" % len(wrong))
        partial += done < size
        stored += len(values)
        if why:
            failures.append("trial %d: %s" % (i, "; ".join(why)))
    return report("kill -9 inside write bursts", n, failures, " (%d killed mid-burst)" % partial)


def tmpfs(size):
    d = tempfile.mkdtemp(dir=work, prefix="fs-")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", d], capture_output=True).returncode:
        return None
    mounts.append(d)
    return d


def unmount(d):
    subprocess.run(["umount", d], capture_output=True)
    mounts.remove(d)


def prepare(data, levels=2):
    sim(data, os.path.join(data, "setup.jsonl"), "--autopilot", "--levels", str(levels)).wait()
    return read_store(os.path.join(data, "prefs.db"))[1].get("LEVEL", 0)


def hold_lock(db, held, release):
    con = sqlite3.connect(db, timeout=5, isolation_level=None)
    con.execute("PRAGMA locking_mode=EXCLUSIVE")
    con.execute("BEGIN EXCLUSIVE")
    con.execute("SELECT count(*) FROM prefs").fetchone()
    held.set()
    release.wait(60)
    con.close()  # the last connection folds the log into the file and deletes it


def lock_trial(data, hold, busy_ms):
    """Runs one level while another connection holds the whole file: until the run ends, or
    for `hold` seconds."""
    db = os.path.join(data, "prefs.db")
    level = read_store(db)[1].get("LEVEL", 0)
    held, release = threading.Event(), threading.Event()
    t = threading.Thread(target=hold_lock, args=(db, held, release))
    t.start()
    held.wait()
    before = files(data)
    if hold is not None:
        threading.Timer(hold, release.set).start()
    trace = os.path.join(data, "t.jsonl")
    rc = sim(data, trace, "--autopilot", "--levels", "1", settings={"prefs.busyTimeoutMs": busy_ms}).wait()
    during = files(data)
    release.set()
    t.join()
    return rc, level, before, during, trace


def wanted(kind):
    only = os.environ.get("ONLY_FAULTS", "")
    return not only or kind in only.split(",")


def chattr(paths, on):
    return subprocess.run(["chattr", "+i" if on else "-i"] + list(paths), capture_output=True).returncode == 0


def store_paths(data):
    return sorted(glob.glob(os.path.join(data, "prefs.db*"))) + [data]


def close_enough(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return abs(a - b) <= 1e-6 * max(1.0, abs(a))
    return a == b


def immutable_trials(n):
    """The store turns read-only under a running game: its folder and prefs.db* are made immutable
    after the run's first stored level. The game must end normally (no SIGBUS, mid-run or at exit),
    log the refusal once, trace the refused changes, and every change the trace saw stored must be
    in the file."""
    data = os.path.join(work, "immutable")
    os.makedirs(data)
    probe = os.path.join(data, "probe")
    open(probe, "w").close()
    supported = chattr([probe], True) and chattr([probe], False)
    os.remove(probe)
    if not supported:
        print("%-34s skipped: chattr +i needs root and a file system with the flag" % "read-only during play")
        return 0
    level = prepare(data, 1)
    failures, refusals, crashes, lost = [], 0, 0, 0
    for i in range(n):
        trace = os.path.join(work, "immutable.jsonl")
        if os.path.exists(trace):
            os.remove(trace)
        p = sim(data, trace, "--autopilot", "--levels", "3", "--seed", str(i + 1))
        while p.poll() is None and not stored_changes(trace, "LEVEL"):
            time.sleep(0.005)
        time.sleep(rng.uniform(0, 0.5))  # a moment of the level, not always the same one
        frozen = chattr(store_paths(data), True)
        try:
            rc = p.wait(timeout=120)
        except subprocess.TimeoutExpired:
            p.kill()
            rc = p.wait()
            failures.append("trial %d: the run did not end" % i)
        finally:
            chattr(store_paths(data), False)
        tl = lines(trace)
        played = [l["level"] for l in tl if l.get("ev") == "level"]
        refused = [l for l in tl if l.get("ev") == "prefs" and l.get("stored") is False]
        cannot = [e for e in errors(trace) if "cannot write" in e]
        expected = {}
        for l in tl:
            if l.get("ev") == "prefs" and l.get("stored", True):
                expected[l["key"]] = l["value"]
        integrity, values = read_store(os.path.join(data, "prefs.db"))
        why = []
        if not frozen:
            why.append("chattr +i failed")
        if rc != 0:
            why.append("exit %d%s" % (rc, " (SIGBUS)" if rc == -7 else ""))
            crashes += 1
        if integrity != "ok" or asides(data):
            why.append("integrity %s, asides %s" % (integrity, asides(data)))
        if played[:1] != [level]:
            why.append("played %s, the store held %s" % (played[:1], level))
        missing = [k for k, v in expected.items() if not (v is None and k not in values) and
                   not (v is not None and close_enough(values.get(k), v))]
        if missing:
            lost += len(missing)
            why.append("stored but not in the file: %s" % ", ".join("%s=%s (file %s)" % (k, expected[k], values.get(k))
                                                                  for k in missing[:5]))
        if refused and len(cannot) != 1:
            why.append("%d 'cannot write' lines for %d refused changes" % (len(cannot), len(refused)))
        if why:
            failures.append("trial %d: %s" % (i, "; ".join(why)))
        refusals += bool(refused)
        level = values.get("LEVEL", level)
    return report("read-only during play", n, failures,
                  " (%d runs had changes refused; %d crashes, %d values lost)" % (refusals, crashes, lost))


def fault_trials(n):
    total = 0
    if wanted("immutable"):
        total += immutable_trials(n)
    if not wanted("locked"):
        n_locked = 0
    else:
        n_locked = n
    # A lock held past the busy time-out: the run plays from memory and leaves the file alone.
    data = os.path.join(work, "locked")
    os.makedirs(data)
    prepare(data)
    failures = []
    for i in range(n_locked):
        rc, level, before, during, trace = lock_trial(data, None, 200)
        errs, why = errors(trace), []
        if rc != 0:
            why.append("exit %d" % rc)
        if not any("is locked" in e for e in errs):
            why.append("no line says the store is locked: %s" % errs)
        if any("moved" in e for e in errs) or asides(data):
            why.append("moved aside")
        if during != before:
            why.append("files changed while locked: %s -> %s" % (before, during))
        after = read_store(os.path.join(data, "prefs.db"))[1].get("LEVEL", 0)
        if after != level:
            why.append("LEVEL %s became %s" % (level, after))
        if why:
            failures.append("trial %d: %s" % (i, "; ".join(why)))
    total += report("lock held past the time-out", n_locked, failures)

    # A lock held for 0.3 s, within the time-out: the run waits and goes on as usual.
    failures = []
    for i in range(n_locked):
        rc, level, before, during, trace = lock_trial(data, 0.3, 5000)
        errs, why, written = errors(trace), [], stored_changes(trace, "LEVEL")
        played = [l["level"] for l in lines(trace) if l.get("ev") == "level"]
        if rc != 0 or errs:
            why.append("exit %d, errors %s" % (rc, errs))
        if played[:1] != [level]:
            why.append("the run played %s, the store held %s" % (played[:1], level))
        after = read_store(os.path.join(data, "prefs.db"))[1].get("LEVEL", 0)
        if written and after != written[-1]:
            why.append("LEVEL %s stored, %s written" % (after, written[-1]))
        if why:
            failures.append("trial %d: %s" % (i, "; ".join(why)))
    total += report("lock held briefly", n_locked, failures)
    if not wanted("full"):
        return total

    # A read-only folder: the saved level is played, changes are refused and said not to be kept.
    failures = []
    fs = tmpfs("4m")
    if fs is None:
        print("%-34s skipped: mounting a tmpfs needs root" % "read-only folder")
    else:
        data = os.path.join(fs, "data")
        os.makedirs(data)
        for i in range(n):
            level = prepare(data, 1)
            before = files(data)
            subprocess.run(["mount", "-o", "remount,ro", fs], check=True)
            trace = os.path.join(work, "ro.jsonl")
            rc = sim(data, trace, "--autopilot", "--levels", "1").wait()
            played = [l["level"] for l in lines(trace) if l.get("ev") == "level"]
            refused = [l for l in lines(trace) if l.get("ev") == "prefs" and l.get("stored") is False]
            errs, why = errors(trace), []
            if rc != 0:
                why.append("exit %d" % rc)
            if played[:1] != [level]:
                why.append("played %s, the store holds %s" % (played[:1], level))
            if not any("will not be kept" in e for e in errs) or any("moved" in e for e in errs):
                why.append("log: %s" % errs)
            if not refused:
                why.append("no change traced as not stored")
            if files(data) != before:
                why.append("files changed")
            subprocess.run(["mount", "-o", "remount,rw", fs], check=True)
            if read_store(os.path.join(data, "prefs.db"))[1].get("LEVEL", 0) != level:
                why.append("LEVEL changed")
            if why:
                failures.append("trial %d: %s" % (i, "; ".join(why)))
        unmount(fs)
        total += report("read-only folder", n, failures)

    # A disk that fills up during play and is freed later in the same run: the refused changes are
    # logged once, read back, traced, and written once there is room again.
    failures = []
    fs = tmpfs("2m")
    if fs is None:
        print("%-34s skipped: mounting a tmpfs needs root" % "full disk during play")
    else:
        data = os.path.join(fs, "data")
        os.makedirs(data)
        prepare(data, 1)
        filler = os.path.join(fs, "filler")
        refusals = 0
        for i in range(n):
            trace = os.path.join(work, "full.jsonl")
            if os.path.exists(trace):
                os.remove(trace)
            p = sim(data, trace, "--autopilot", "--levels", "4", "--seed", str(i + 1))
            while p.poll() is None and not stored_changes(trace, "LEVEL"):
                time.sleep(0.005)
            subprocess.run(["dd", "if=/dev/zero", "of=" + filler, "bs=64k"], capture_output=True)
            deadline = time.time() + 20
            while p.poll() is None and time.time() < deadline and not any(
                    l.get("stored") is False for l in lines(trace) if l.get("ev") == "prefs"):
                time.sleep(0.005)
            refused = any(l.get("stored") is False for l in lines(trace) if l.get("ev") == "prefs")
            os.remove(filler)
            rc = p.wait()
            tl = lines(trace)
            errs = errors(trace)
            cannot = [e for e in errs if "cannot write" in e]
            recovered = [l for l in tl if l.get("ev") == "prefsStore" and l.get("ok") is True]
            written = [l["value"] for l in tl if l.get("ev") == "prefs" and l.get("key") == "LEVEL"]
            integrity, values = read_store(os.path.join(data, "prefs.db"))
            why = []
            if rc != 0:
                why.append("exit %d" % rc)
            if integrity != "ok" or asides(data):
                why.append("integrity %s, asides %s" % (integrity, asides(data)))
            if refused:
                if len(cannot) != 1:
                    why.append("%d 'cannot write' lines; store errors: %s" % (len(cannot), errs))
                if not recovered and written and values.get("LEVEL") != written[-1]:
                    why.append("never recovered and LEVEL %s stored for %s" % (values.get("LEVEL"), written[-1]))
            if written and values.get("LEVEL") != written[-1]:
                why.append("LEVEL %s stored, the run ended with %s" % (values.get("LEVEL"), written[-1]))
            if why:
                failures.append("trial %d: %s" % (i, "; ".join(why)))
            refusals += refused
        total += report("full disk during play, then freed", n, failures,
                        " (%d runs had changes refused)" % refusals)

        # A disk already full at start: the saved level is played and nothing is moved aside.
        failures = []
        for i in range(n):
            level = read_store(os.path.join(data, "prefs.db"))[1].get("LEVEL", 0)
            subprocess.run(["dd", "if=/dev/zero", "of=" + filler, "bs=64k"], capture_output=True)
            trace = os.path.join(work, "fullstart.jsonl")
            rc = sim(data, trace, "--autopilot", "--levels", "1", "--seed", str(i + 1)).wait()
            os.remove(filler)
            played = [l["level"] for l in lines(trace) if l.get("ev") == "level"]
            integrity, values = read_store(os.path.join(data, "prefs.db"))
            errs, why = errors(trace), []
            if rc != 0:
                why.append("exit %d" % rc)
            if played[:1] != [level]:
                why.append("played %s, the store holds %s; %s" % (played[:1], level, errs))
            if integrity != "ok" or asides(data) or any("moved" in e for e in errs):
                why.append("integrity %s, asides %s, %s" % (integrity, asides(data), errs))
            if values.get("LEVEL", 0) != level:
                why.append("LEVEL changed to %s" % values.get("LEVEL"))
            if why:
                failures.append("trial %d: %s" % (i, "; ".join(why)))
        unmount(fs)
        total += report("full disk at start", n, failures)
    return total


try:
    bad = play_trials(PLAY) + burst_trials(BURST) + fault_trials(FAULT)
finally:
    for d in list(mounts):
        subprocess.run(["mount", "-o", "remount,rw", d], capture_output=True)
        unmount(d)
    subprocess.run(["rm", "-rf", work])
sys.exit(1 if bad else 0)
PY
