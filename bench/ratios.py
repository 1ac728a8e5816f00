#!/usr/bin/env python3
"""The headline benchmarks and the ordinary tools that do the same work, in one run, as a table of ratios.

Runs each headline benchmark of a release build's bench programs on one large app log (make it with
../shared/bench/genlog.py, style app) and, right beside it, the peer command over the same file, all
pinned to the same cores with a warm page cache; prints one row per pair: both times and how many times
faster Varnek is (peer time / Varnek time; above 1 is faster). Frame benchmarks have no peer: their row
gives the mean, 99th percentile and slowest frame against the frame budget. Keep the table of the run
before a change beside the one after it.

Rows show the work spread over several cores (--wide, default 0-3): the regular-expression query,
reading the record times and saving evidence on those cores against their own time on the one core of
--cpus, the line
index and the folder search beside their peers on those cores. The first Go To Time runs on all the
machine's cores: the time until the caret lands on the record nearest a minute three quarters into the
log (the time index is read meanwhile, and checks it), beside `grep -m1` finding that minute's first
line.

A row with a goal prints it after its ratios with "met" or "short": the wall-time ratio against it, or
for a goal in milliseconds, the row's own wall time.

usage: bench/ratios.py BUILD_DIR LOG [--cpus 7] [--wide 0-3] [--runs 3] [--only SUBSTRING] [--folder DIR]
                       [--gz FILE] [--big FILE]
  BUILD_DIR  a release tree built with -DVARNEK_BENCH=ON and the target `benchmarks`
  LOG        the 2 GiB app log (seed 1 in the anchors)
  --folder   the folder of bench/make-folder-bench.sh, for the folder search rows
  --gz       a gzip-compressed log (gzip -c of a 200 MiB app log), for the .gz stream lines rows: read
             line by line through the archive stream source beside `zcat | wc -l` and
             `igzip -d -c | wc -l` (Debian's isal)
  --fixtures the shared fixtures folder (default: ../shared/fixtures beside the checkout)
  --big      a log four times as large (the 2 GiB log four times over, 8 GiB): the literal count, the line
             index and the field condition again on it, each with its ratio beside the 2 GiB one; the
             goal is a ratio within 10 % of the 2 GiB ratio, so that the cost grows with the bytes. These
             rows, at both sizes, take --runs rounds of Varnek's run then the peer's, each run right after
             the log was read into the page cache (again, while less than 99 % of it stayed), and give
             the median of each side's runs. Each prints the least share of the log cached before a run
             and the bytes each side's runs read from storage (their own block input): a row where a side read
             more than 1 % of the bytes it scanned from storage timed the disk, and says so in place of
             its ratio.

Saved event logs (../shared/fixtures/evtx): every event of sysmon.evtx made into rows beside
`evtxexport -f xml`, and `varnek eventlog query` of a small saved log as a whole process beside
`evtxexport -f xml` of the same file; `--xml` of sysmon.evtx (every event's XML printed) beside it, and
the small saved logs of the folder queried one by one beside evtxexport run on each.
"""

import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

REGEX = "ERROR.*timeout after [0-9]+ms"

# (row, bench program, benchmark filter, peer command or None, what the benchmark reports)
ROWS = [
    ("literal", "FileScanBench", "BM_FileScanRareLiteral/", ["rg", "--no-mmap", "-c", "ERR-QX7781"], "time"),
    ("ignoring case", "FileScanBench", "BM_FileScanLiteralIgnoringCase/", ["rg", "-ci", "quokka"], "time"),
    ("regex (search)", "FileScanBench", "BM_FileScanRegex/", ["grep", "-cE", REGEX], "time"),
    ("regex (search) vs rg", "FileScanBench", "BM_FileScanRegex/", ["rg", "-c", REGEX], "time"),
    ("regex (find bar)", "LineFinderBench", "BM_LineFinderCountRegex/", ["rg", "-c", REGEX], "time"),
    ("field condition", "FileScanBench", "BM_FileScanFieldCondition/", None, "bytes"),
    ("line index", "SparseLineIndexBench", "BM_BuildSparseLineIndex/4194304/", ["cat"], "time"),
    ("full frame", "LogViewFrameBench", "BM_LogViewFullFrame/pageDown:0", None, "frames"),
    ("full frame, page down", "LogViewFrameBench", "BM_LogViewFullFrame/pageDown:1", None, "frames"),
    ("wheel, 3 rows a frame", "LogViewFrameBench", "BM_LogViewWheelScroll", None, "frames"),
    ("scroll the log", "LogViewFrameBench", "BM_LogViewScrollBigLog", None, "frames"),
    ("long line", "LogViewFrameBench", "BM_LogViewLongLineCaret", None, "frames"),
    ("LIVE", "LogViewFrameBench", "BM_LogViewLiveGrowth", None, "frames"),
    ("caret move, panels", "CaretPanelsBench", "BM_CaretMovePanels", None, "frames"),
    # 5,000 hits spread through the log, 20 records before and after each, saved as a verified package.
    ("evidence, 5,000 hits", "EvidenceCaptureBench", "BM_EvidenceCaptureHits", None, "time"),
]

# The saved event logs of ../shared beside the checkout (--fixtures names another folder).
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "fixtures")
SAVED_LOG = "evtx/sysmon.evtx"
SMALL_SAVED_LOG = "evtx/Application_no_crc32.evtx"
# The rows read again on the --big log, with the kind of figure each gives.
BIG_ROWS = ("literal", "line index", "field condition")


# The least ratio (peer wall time / Varnek wall time) each row is to reach, by row name (the folder
# search on several cores is matched by its prefix).
GOALS = {
    ".gz lines vs zcat": 3.5,
    ".gz lines vs igzip": 1.0,
    "folder search": 1.2,
    "folder search, cores": 2.2,
    "line index": 1.0,
    "saved event log": 1.2,
    # The whole process within 1.5 times the peer's wall time.
    "eventlog query, small log": 1 / 1.5,
    # Each event's XML printed, the whole process, and the small logs of a folder queried one by one.
    "eventlog query --xml": 1.0,
    "small saved logs, each": 1.0,
}
# The least rate in GB/s a row of bytes is to reach, by row name.
GOALS_RATE = {
    "field condition": 2.0,
}
# A row read again on the --big log keeps at least this share of its 2 GiB ratio (or rate).
BIG_KEEPS = 0.9
# The rows of --big: the share of the log that must be cached before a run (the log is read again until
# it is, at most WARM_PASSES times); what is left of it, the most of the bytes a side's runs scan that
# they may read from storage.
CACHED_AT_LEAST = 0.99
WARM_PASSES = 3


# The most wall time in milliseconds a row may take, by the row name's prefix.
GOALS_MS = {
    "time index, cores": 1000,
    "first Go To Time": 1000,
    "evidence, 5,000 hits": 3000,
}
# The most mean and slowest frame wall time in milliseconds a frame row may take (None: no goal), by the
# row name.
GOALS_FRAMES = {
    "LIVE": (None, 8.0),
    "caret move, panels": (3.0, 5.0),
}
# Rows that show a figure to compare with and have no goal of their own.
NO_GOAL = (", in order",)


def goal_ms_text(row, ours):
    if row.endswith(NO_GOAL):
        return ""
    for prefix, goal in GOALS_MS.items():
        if row.startswith(prefix):
            return f" goal {goal} ms {'met' if ours <= goal else 'short'}"
    return ""


def goal_frames_text(row, run):
    goal = GOALS_FRAMES.get(row)
    if goal is None:
        return ""
    mean_goal, slowest_goal = goal
    met = ((mean_goal is None or run.get("mean_ms", 0) < mean_goal) and
           run.get("max_ms", 0) < slowest_goal)
    parts = ([f"mean {mean_goal:g}"] if mean_goal is not None else []) + [f"slowest {slowest_goal:g} ms"]
    return f" goal {', '.join(parts)} {'met' if met else 'short'}"


def log_minute(path):
    """The minute ("2024-03-11T14:23") of the first record at three quarters of the log."""
    with open(path, "rb") as handle:
        handle.seek(os.path.getsize(path) * 3 // 4)
        handle.readline()
        for _ in range(1000):
            line = handle.readline().decode("utf-8", "replace")
            if len(line) >= 16 and line[4] == "-" and line[10] == "T" and line[13] == ":":
                return line[:16]
    return ""


def goal_of(row):
    goal = GOALS.get(row)
    if goal is None and row.startswith("folder search, cores"):
        goal = GOALS["folder search, cores"]
    return goal


def goal_text(row, ratio):
    goal = goal_of(row)
    if goal is None:
        return ""
    return f" goal {goal:.2g} {'met' if ratio >= goal else 'short'}"


def rate_goal_text(row, rate):
    goal = GOALS_RATE.get(row)
    if goal is None:
        return ""
    return f" goal {goal:.1f} GB/s {'met' if rate >= goal else 'short'}"


def big_goal_text(big, base):
    if base is None:
        return " no 2 GiB figure to keep"
    keeps = big / base
    return f" {keeps:.0%} of 2 GiB's, goal {BIG_KEEPS:.0%} {'met' if keeps >= BIG_KEEPS else 'short'}"


def pinned(cpus, command):
    return (["taskset", "-c", cpus] if cpus else []) + command


def run_benchmark(build, program, name, cpus, env):
    path = os.path.join(build, "bench", program)
    if not os.path.exists(path):
        return None, f"{program} not built"
    result = subprocess.run(
        pinned(cpus, [path, f"--benchmark_filter={name}", "--benchmark_format=json"]),
        capture_output=True, text=True, env=env)
    try:
        benchmarks = json.loads(result.stdout)["benchmarks"]
    except (ValueError, KeyError):
        return None, f"{program} failed: {result.stderr.strip()[-200:]}"
    runs = [b for b in benchmarks if b.get("run_type", "iteration") == "iteration"]
    if not runs:
        return None, "no run"
    if runs[0].get("error_occurred"):
        return None, runs[0].get("error_message", "error")
    return runs, None


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (usage.ru_utime + usage.ru_stime) * 1e3


def time_peer(command, cpus, runs, warm_up=True):
    """The median wall and CPU times in milliseconds of `command`, its output read and dropped, after a
    warm-up run unless told otherwise."""
    walls, cpus_used = [], []
    first = 1 if warm_up else 0
    for i in range(runs + first):
        cpu = children_cpu()
        begin = time.perf_counter()
        # Into a pipe, not /dev/null: GNU grep stops at the first match when its output is /dev/null. cat
        # copies the whole file: read through a pipe here, it would time this script's reading too.
        sink = subprocess.DEVNULL if command[0] == "cat" else subprocess.PIPE
        subprocess.run(pinned(cpus, command), stdout=sink, stderr=subprocess.DEVNULL)
        if i >= first:
            walls.append((time.perf_counter() - begin) * 1e3)
            cpus_used.append(children_cpu() - cpu)
    return statistics.median(walls), statistics.median(cpus_used)


def peer_label(peer):
    if peer[:2] == ["sh", "-c"]:
        return peer[2].replace(' "$0"', "")
    return " ".join(peer[:3] if len(peer) > 3 else peer)


def millis(run, key="real_time"):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    return run[key] * scale


def small_query_row(args, cpus):
    """`varnek eventlog query` of a small saved log, the whole process, beside evtxexport."""
    row = "eventlog query, small log"
    if args.only and args.only not in row:
        return
    varnek = os.path.join(args.build, "varnek")
    if not os.path.exists(args.small_saved_log) or not os.path.exists(varnek) or shutil.which("evtxexport") is None:
        print(f"{row:24} needs the built varnek, evtxexport and ../shared/fixtures/evtx")
        return
    runs = max(args.runs, 10)  # a few milliseconds a run: more runs for a steady median
    ours, ours_cpu = time_peer([varnek, "eventlog", "query", args.small_saved_log], cpus, runs)
    wall, cpu = time_peer(["evtxexport", "-f", "xml", args.small_saved_log], cpus, runs)
    print(f"{row:24} {ours:9.1f} {ours_cpu:6.1f} {'evtxexport -f xml':>28} {wall:8.1f} {cpu:6.1f} "
          f"{wall / ours:6.2f} {cpu / ours_cpu:6.2f}{goal_text(row, wall / ours)}")


def xml_query_rows(args, cpus):
    """`varnek eventlog query --all-history --xml` of the saved log beside `evtxexport -f xml`, and every
    small saved log of the fixtures folder queried one by one beside evtxexport run on each; whole
    processes."""
    varnek = os.path.join(args.build, "varnek")
    if not os.path.exists(varnek) or shutil.which("evtxexport") is None or not os.path.exists(args.saved_log):
        print(f"{'eventlog query --xml':24} needs the built varnek, evtxexport and ../shared/fixtures/evtx")
        return
    row = "eventlog query --xml"
    if not args.only or args.only in row:
        ours, ours_cpu = time_peer([varnek, "eventlog", "query", args.saved_log, "--all-history", "--xml"], cpus,
                                   args.runs)
        wall, cpu = time_peer(["evtxexport", "-f", "xml", args.saved_log], cpus, args.runs)
        print(f"{row:24} {ours:9.1f} {ours_cpu:6.1f} {'evtxexport -f xml':>28} {wall:8.1f} {cpu:6.1f} "
              f"{wall / ours:6.2f} {cpu / ours_cpu:6.2f}{goal_text(row, wall / ours)}")
    row = "small saved logs, each"
    if args.only and args.only not in row:
        return
    folder = os.path.dirname(args.saved_log)
    small = sorted(os.path.join(folder, name) for name in os.listdir(folder)
                   if name.endswith(".evtx") and os.path.getsize(os.path.join(folder, name)) <= 256 << 10)
    if not small:
        print(f"{row:24} needs small saved logs in ../shared/fixtures/evtx")
        return
    each = 'for log in "$@"; do {} "$log" >/dev/null; done'
    runs = max(args.runs, 10)
    ours, ours_cpu = time_peer(["sh", "-c", each.format(f'"{varnek}" eventlog query --all-history'), "sh",
                                *small], cpus, runs)
    wall, cpu = time_peer(["sh", "-c", each.format("evtxexport -f xml"), "sh", *small], cpus, runs)
    label = f"evtxexport -f xml, {len(small)} logs"
    print(f"{row:24} {ours:9.1f} {ours_cpu:6.1f} {label:>28} {wall:8.1f} {cpu:6.1f} "
          f"{wall / ours:6.2f} {cpu / ours_cpu:6.2f}{goal_text(row, wall / ours)}")


def cached_share(path):
    """The share of `path` in the page cache, from util-linux's fincore; None where that is missing."""
    if shutil.which("fincore") is None:
        return None
    result = subprocess.run(["fincore", "--bytes", "--noheadings", "--raw", "--output", "RES", path],
                            capture_output=True, text=True)
    try:
        return int(result.stdout.split()[0]) / max(1, os.path.getsize(path))
    except (ValueError, IndexError):
        return None


def children_input():
    """The bytes the finished children read from storage (their block input): page-cache misses."""
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_inblock * 512


def warm(path):
    """Reads `path` into the page cache, again while less than CACHED_AT_LEAST of it stayed (a log read
    once is pushed out by its own later pages when other work holds the memory); the share cached then,
    None without fincore."""
    share = None
    for _ in range(WARM_PASSES):
        subprocess.run(["cat", path], stdout=subprocess.DEVNULL)
        share = cached_share(path)
        if share is None or share >= CACHED_AT_LEAST:
            break
    return share


class Cache:
    """What the page cache held for a row's timed runs: the least share of the log cached right before
    a run, and by each side the bytes its runs scanned and those they read from storage."""

    def __init__(self, path):
        self.path = path
        self.size = max(1, os.path.getsize(path))
        self.least = None
        self.sides = {}  # side: [bytes scanned, bytes read from storage]

    def timed(self, side, run, scans):
        """Warms the log, then calls `run`, whose result scanned the log `scans(result)` times, and adds
        what it read from storage to `side`; gives what `run` gave."""
        share = warm(self.path)
        if share is not None:
            self.least = share if self.least is None else min(self.least, share)
        before = children_input()
        result = run()
        entry = self.sides.setdefault(side, [0, 0])
        entry[0] += scans(result) * self.size
        entry[1] += children_input() - before
        return result

    def lost(self):
        """A side read more than 1 - CACHED_AT_LEAST of what it scanned from storage: it timed the disk."""
        return any(storage > (1 - CACHED_AT_LEAST) * scanned for scanned, storage in self.sides.values())

    def text(self):
        cached = "" if self.least is None else f"cached {self.least:.1%} before each run, "
        reads = ", ".join(f"{side} {storage / (1 << 20):.0f}" for side, (_, storage) in self.sides.items())
        return f"{cached}MiB read from storage: {reads}"


def measured_row(args, env, path, program, name, peer):
    """Rounds of Varnek's benchmark then the peer's command over `path`, each right after the log was
    read into the cache, so that neither side keeps the pages the other's run left: the median wall and
    CPU times of each side's runs (the peer's None without one), the cache they met, or an error."""
    if peer is not None and shutil.which(peer[0]) is None:
        return None, f"needs {peer[0]}"
    run_env = dict(env, VARNEK_BENCH_LOG=path)
    ours, ours_cpu, walls, cpus_used = [], [], [], []
    cache = Cache(path)
    for _ in range(max(1, args.runs)):
        runs, error = cache.timed("varnek",
                                  lambda: run_benchmark(args.build, program, name, args.cpus, run_env),
                                  lambda result: sum(run.get("iterations", 1) for run in result[0] or []))
        if error:
            return None, error
        ours += [millis(run) for run in runs]
        ours_cpu += [millis(run, "cpu_time") for run in runs]
        if peer is None:
            continue
        wall, cpu = cache.timed(peer[0], lambda: time_peer(peer + [path], args.cpus, 1, warm_up=False),
                                lambda result: 1)
        walls.append(wall)
        cpus_used.append(cpu)
    peer_times = (statistics.median(walls), statistics.median(cpus_used)) if walls else None
    return (statistics.median(ours), statistics.median(ours_cpu), peer_times, cache), None


def print_measured_row(label_row, peer, size, result, goal):
    """One row of measured_row's figures; `goal(figure)` is the text of the row's goal. A row whose runs
    read from storage gives no ratio: it timed the disk."""
    ours, ours_cpu, peer_times, cache = result
    figure = None
    if peer_times is None:
        rate = size / ours / 1e6
        head = f"{label_row:24} {ours:9.0f} {ours_cpu:6.0f} {rate:5.2f} GB/s"
        if not cache.lost():
            figure = rate
    else:
        wall, cpu = peer_times
        head = f"{label_row:24} {ours:9.0f} {ours_cpu:6.0f} {peer_label(peer)[:28]:>28} {wall:8.0f} {cpu:6.0f}"
        if not cache.lost():
            figure = wall / ours
            head += f" {figure:6.2f} {cpu / ours_cpu:6.2f}"
    if figure is None:
        print(f"{head} page cache lost, no figure: {cache.text()}")
    else:
        print(f"{head}{goal(figure)} ({cache.text()})")
    return figure


def big_rows(args, env, figures):
    """The scan rows again on the --big log, each beside its 2 GiB figure, measured as measured_row
    does: a large log pushed out by other work meanwhile makes a row time the disk, not the scan."""
    if not os.path.exists(args.big):
        print(f"no log at {args.big}")
        return
    big_size = os.path.getsize(args.big)
    for row, program, name, peer, kind in ROWS:
        if row not in BIG_ROWS or (args.only and args.only not in row):
            continue
        label_row = f"{row}, {big_size / (1 << 30):.0f} GiB"
        result, error = measured_row(args, env, args.big, program, name, peer if kind != "bytes" else None)
        if error:
            print(f"{label_row:24} {error}")
            continue
        print_measured_row(label_row, peer, big_size, result,
                           lambda figure: big_goal_text(figure, figures.get(row)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("log")
    parser.add_argument("--cpus", default="7")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--folder", default="")
    parser.add_argument("--wide", default="0-3")
    parser.add_argument("--gz", default="")
    parser.add_argument("--big", default="")
    parser.add_argument("--fixtures", default=FIXTURES)
    args = parser.parse_args()
    args.saved_log = os.path.join(args.fixtures, SAVED_LOG)
    args.small_saved_log = os.path.join(args.fixtures, SMALL_SAVED_LOG)
    if not os.path.exists(args.log):
        sys.exit(f"no log at {args.log}")
    env = dict(os.environ, VARNEK_BENCH_LOG=args.log, QT_QPA_PLATFORM="offscreen",
               DBUS_SESSION_BUS_ADDRESS="disabled:", LC_ALL="C.UTF-8")
    rows = list(ROWS)
    # (row, program, benchmark, the cores it runs on, its peer: a command, or "one core" for the same
    # benchmark pinned to --cpus)
    wide_rows = [(f"regex (search), cores {args.wide}", "FileScanBench", "BM_FileScanRegex/", "one core"),
                 (f"line index, cores {args.wide}", "SparseLineIndexBench", "BM_BuildSparseLineIndex/4194304/",
                  ["cat"]),
                 (f"time index, cores {args.wide}", "TimeIndexBench", "BM_TimeIndexBuild/anywhere:1", "one core"),
                 # Members are compressed on a helper thread while the capture reads on.
                 (f"evidence, 5,000 hits, cores {args.wide}", "EvidenceCaptureBench", "BM_EvidenceCaptureHits",
                  "one core")]
    minute = log_minute(args.log)
    if minute:
        env["VARNEK_BENCH_MINUTE"] = minute
        # On every core of the machine ("" pins nothing).
        # "in order" is how a compressed log is read, and how every log was: the figure before.
        for arg, label in ((1, ""), (0, ", in order")):
            wide_rows.append((f"first Go To Time{label}", "TimeIndexBench", f"BM_FirstGoToTime/anywhere:{arg}",
                              ["grep", "-m1", "^" + minute], ""))
    if args.folder:
        env["VARNEK_BENCH_FOLDER"] = args.folder
        rows.append(("folder search", "FolderSearchBench", "BM_FolderSearchRareLiteral",
                     ["rg", "-z", "-c", "ERR-QX7781", args.folder], "time"))
        wide_rows.append((f"folder search, cores {args.wide}", "FolderSearchBench",
                          "BM_FolderSearchRareLiteral", ["rg", "-z", "-c", "ERR-QX7781", args.folder]))
    if args.gz:
        env["VARNEK_BENCH_GZ"] = args.gz
        # Each pipeline gets the file as $0; the pipe to wc is what a reader of lines does with it.
        for peer, label in (("zcat", "zcat"), ("igzip -d -c", "igzip")):
            rows.append((f".gz lines vs {label}", "ArchiveSourceBench", "BM_GzipStreamLines/",
                         ["sh", "-c", f'{peer} "$0" | wc -l', args.gz], "time"))
    if os.path.exists(args.saved_log):
        env["VARNEK_SHARED_FIXTURES"] = args.fixtures
        rows.append(("saved event log", "SavedEventLogBench", "BM_SavedLogAllEventsToRows",
                     ["evtxexport", "-f", "xml", args.saved_log], "time"))
    own_files = {f for f in (args.folder, args.gz, args.saved_log) if f}
    size = os.path.getsize(args.log)
    subprocess.run(["cat", args.log], stdout=subprocess.DEVNULL)  # warm the page cache
    if args.gz:
        subprocess.run(["cat", args.gz], stdout=subprocess.DEVNULL)
    if args.folder:
        # The folder's files too: otherwise the first row that reads them also times the disk.
        for root, _, names in os.walk(args.folder):
            for name in names:
                with open(os.path.join(root, name), "rb") as handle:
                    while handle.read(1 << 20):
                        pass
    print(f"log: {args.log}, {size} bytes; pinned to cpus {args.cpus or 'none'}; {os.cpu_count()} cores")
    # On a machine busy with other work the CPU times (cpu) disturb less than the wall clock.
    print(f"{'row':24} {'varnek ms':>9} {'cpu':>6} {'peer':>28} {'peer ms':>8} {'cpu':>6} {'ratio':>6} {'cpu':>6}")
    cache = {}
    figures = {}  # row: its ratio, or its rate in GB/s
    for row, program, name, peer, kind in rows:
        if args.only and args.only not in row:
            continue
        if args.big and row in BIG_ROWS:
            # Measured as its --big row is, so that the two figures compare.
            result, error = measured_row(args, env, args.log, program, name, peer if kind != "bytes" else None)
            if error:
                print(f"{row:24} {error}")
                continue
            goal = (lambda rate, row=row: rate_goal_text(row, rate)) if kind == "bytes" else (
                lambda ratio, row=row: goal_text(row, ratio))
            figures[row] = print_measured_row(row, peer, size, result, goal)
            continue
        key = (program, name)
        if key not in cache:
            cache[key] = run_benchmark(args.build, program, name, args.cpus, env)
        runs, error = cache[key]
        if error:
            print(f"{row:24} {error}")
            continue
        if kind == "frames":
            for run in runs:
                # The thread's own CPU time beside the wall clock: a frame whose wall time is far over its
                # CPU time waited for the machine (another process or the hypervisor had the core).
                cpu = (f"; cpu mean {run['cpu_mean_ms']:.2f}, p99 {run.get('cpu_p99_ms', 0):.2f}, "
                       f"slowest {run.get('cpu_max_ms', 0):.2f}") if "cpu_mean_ms" in run else ""
                print(f"{row:24} mean {run.get('mean_ms', 0):.2f} ms, p99 {run.get('p99_ms', 0):.2f} ms, "
                      f"slowest {run.get('max_ms', 0):.2f} ms{cpu}  ({run['name']}){goal_frames_text(row, run)}")
            continue
        ours = statistics.median(millis(run) for run in runs)
        ours_cpu = statistics.median(millis(run, "cpu_time") for run in runs)
        if kind == "bytes":
            rate = size / ours / 1e6
            figures[row] = rate
            print(f"{row:24} {ours:9.0f} {ours_cpu:6.0f} {rate:5.2f} GB/s{rate_goal_text(row, rate)}")
            continue
        if peer is None or shutil.which(peer[0]) is None:
            print(f"{row:24} {ours:9.0f} {ours_cpu:6.0f}{goal_ms_text(row, ours)}")
            continue
        command = peer + ([] if peer[-1] in own_files else [args.log])
        wall, cpu = time_peer(command, args.cpus, args.runs)
        label = peer_label(peer)
        figures[row] = wall / ours
        print(f"{row:24} {ours:9.0f} {ours_cpu:6.0f} {label[:28]:>28} {wall:8.0f} {cpu:6.0f} "
              f"{wall / ours:6.2f} {cpu / ours_cpu:6.2f}{goal_text(row, wall / ours)}")
    small_query_row(args, cpus=args.cpus)
    xml_query_rows(args, cpus=args.cpus)
    if args.big:
        big_rows(args, env, figures)
    for row, program, name, peer, *cores in wide_rows:
        if args.only and args.only not in row:
            continue
        cores = cores[0] if cores else args.wide
        runs, error = run_benchmark(args.build, program, name, cores, env)
        if error:
            print(f"{row:24} {error}")
            continue
        ours = statistics.median(millis(run) for run in runs)
        ours_cpu = statistics.median(millis(run, "cpu_time") for run in runs)
        if peer == "one core":
            key = (program, name)
            if key not in cache:
                cache[key] = run_benchmark(args.build, program, name, args.cpus, env)
            single, error = cache[key]
            if error:
                print(f"{row:24} {error}")
                continue
            wall = statistics.median(millis(run) for run in single)
            cpu = statistics.median(millis(run, "cpu_time") for run in single)
            label = f"itself on cpus {args.cpus}"
        else:
            command = peer + ([] if peer[-1] in own_files else [args.log])
            wall, cpu = time_peer(command, cores, args.runs)
            label = peer_label(peer)
        # The benchmark's CPU time is its main thread's: the ratio of wall times is the one that counts.
        print(f"{row:24} {ours:9.0f} {ours_cpu:6.0f} {label[:28]:>28} {wall:8.0f} {cpu:6.0f} "
              f"{wall / ours:6.2f} {'':>6}{goal_text(row, wall / ours)}{goal_ms_text(row, ours)}")


if __name__ == "__main__":
    main()
