#!/usr/bin/env python3
"""Start to first painted log, and the memory it takes, on the real executable with a large log.

Starts `varnek` on a generated log (2 GiB by default, made once and kept) under a virtual X server,
with a private data folder and instance scope, and measures from the launch to the moment the
program's diagnostics log says "first log rows painted"; the resident set size (VmRSS) is read at that
moment and again after the program settled for two seconds. Each run ends the window with SIGTERM.
The goal is under 200 ms to the first painted rows and under 60 MB resident; the summary says whether
the median run meets it. Measure a release build: a sanitizer build is several times slower.

usage: bench/startup-bench.py path/to/varnek [--size-mb 2048] [--runs 5] [--log PATH]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

GOAL_MS = 200.0
GOAL_RSS_MB = 60.0
MARK = "first log rows painted"
HERE = os.path.dirname(os.path.realpath(__file__))
GENLOG = os.environ.get("GENLOG", os.path.join(HERE, "..", "..", "shared", "bench", "genlog.py"))


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def make_log(path, size_mb):
    if os.path.exists(path) and os.path.getsize(path) >= size_mb * 1048576:
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    print(f"startup-bench: writing a {size_mb} MiB log to {path} (once)", file=sys.stderr)
    subprocess.run([sys.executable, GENLOG, path, str(size_mb), "app", "7"], check=True)


def one_run(varnek, log, work, number, timeout_s):
    run = os.path.join(work, f"run-{number}")
    os.makedirs(os.path.join(run, "runtime"), mode=0o700)
    perf = os.path.join(run, "perf.log")
    env = dict(os.environ)
    env.update(XDG_DATA_HOME=os.path.join(run, "data"), XDG_CONFIG_HOME=os.path.join(run, "config"),
               XDG_RUNTIME_DIR=os.path.join(run, "runtime"))
    args = [varnek, "--internal-instance-scope", f"bench-{os.getpid()}-{number}", "--internal-perf-log",
            perf, log]
    started = time.monotonic()
    process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    painted_ms = rss_at_paint = None
    try:
        while time.monotonic() - started < timeout_s:
            if process.poll() is not None:
                raise RuntimeError(f"varnek ended with code {process.returncode} before it painted the log")
            if os.path.exists(perf):
                with open(perf, errors="replace") as marks:
                    if MARK in marks.read():
                        painted_ms = (time.monotonic() - started) * 1000.0
                        rss_at_paint = rss_mb(process.pid)
                        break
            time.sleep(0.002)
        if painted_ms is None:
            raise RuntimeError(f"no '{MARK}' within {timeout_s} s")
        time.sleep(2)
        rss_settled = rss_mb(process.pid)
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    return painted_ms, rss_at_paint, rss_settled


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("varnek")
    parser.add_argument("--size-mb", type=int, default=2048)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--log", default=None, help="the log to open (default: generated, kept in /tmp)")
    parser.add_argument("--timeout", type=float, default=120.0)
    options = parser.parse_args()

    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        with_xvfb = os.path.join(HERE, "..", "scripts", "with-xvfb")
        os.execv(with_xvfb, [with_xvfb, sys.executable, os.path.realpath(__file__)] + sys.argv[1:])

    log = options.log or f"/tmp/varnek-startup-bench/app-{options.size_mb}m.log"
    if not options.log:
        make_log(log, options.size_mb)
    # The log's pages in memory, as for a user who just wrote or copied it; the first run is then no outlier.
    subprocess.run(["cat", log], stdout=subprocess.DEVNULL, check=True)

    work = tempfile.mkdtemp(prefix="varnek-startup-bench-")
    try:
        results = [one_run(os.path.realpath(options.varnek), log, work, n, options.timeout)
                   for n in range(options.runs)]
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"log: {log} ({os.path.getsize(log) / 1048576:.0f} MiB)")
    print("run  first painted (ms)  RSS at paint (MB)  RSS settled (MB)")
    for n, (ms, at_paint, settled) in enumerate(results):
        print(f"{n:3d}  {ms:18.1f}  {at_paint:17.1f}  {settled:16.1f}")
    median_ms = statistics.median(r[0] for r in results)
    median_rss = statistics.median(max(r[1], r[2]) for r in results)
    met = median_ms < GOAL_MS and median_rss < GOAL_RSS_MB
    print(f"median: {median_ms:.1f} ms to the first painted rows (goal < {GOAL_MS:.0f}), "
          f"{median_rss:.1f} MB resident (goal < {GOAL_RSS_MB:.0f}): {'met' if met else 'NOT met'}")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
