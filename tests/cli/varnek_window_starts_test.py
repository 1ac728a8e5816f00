#!/usr/bin/env python3
"""Starts the real window under a virtual X server and hands it files as a user does from a terminal:
starts that race the window's exit, and a command line that names a FIFO among its files.

Usage: scripts/with-xvfb tests/cli/varnek_window_starts_test.py PATH_TO_VARNEK. Exits 77 (skipped)
without a display. Every test gets its own home, data, configuration and runtime folders and its own
instance scope, so nothing of the user's is read or changed."""

import glob
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import unittest

VARNEK = None
WAIT = float(os.environ.get("VARNEK_SMOKE_WAIT", "60"))
HERE = os.path.dirname(os.path.realpath(__file__))


def wait_for(condition, seconds, what):
    """Polls `condition` until it holds; fails with `what` after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("not within %.0f s: %s" % (seconds, what))


def has_connected_socket(pid):
    """Whether the process holds a Unix socket connected to a peer (state 03 of /proc/net/unix)."""
    try:
        inodes = set()
        for fd in os.listdir("/proc/%d/fd" % pid):
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
        with open("/proc/net/unix") as f:
            rows = [line.split() for line in f.readlines()[1:]]
    except OSError:
        return False
    return any(len(row) >= 7 and row[5] == "03" and row[6] in inodes for row in rows)


class WindowStarts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[name] = path
        supp = os.path.join(HERE, "..", "support", "lsan-desktop.supp")
        self.env["LSAN_OPTIONS"] = "suppressions=" + supp + (":" + os.environ["LSAN_OPTIONS"]
                                                             if os.environ.get("LSAN_OPTIONS") else "")
        self.env["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") + ":strict_string_checks=0").lstrip(":")
        self.data = os.path.join(self.root, "data", "Varnek")
        os.makedirs(self.data)
        # The workspace file says which tabs the window has open.
        with open(os.path.join(self.data, "settings.ini"), "w") as f:
            f.write("general.restoreWorkspace=1\n")
        self.scope = "starts-%d-%d" % (os.getpid(), random.randrange(1 << 30))
        self.started = []

    def tearDown(self):
        for process in self.started:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.err.close()
        self.tmp.cleanup()

    def varnek(self, *args):
        # Files, not pipes: a window that keeps running must never block on a full pipe.
        out = open(os.path.join(self.root, "out-%d.txt" % len(self.started)), "w+b")
        process = subprocess.Popen([VARNEK, "--internal-instance-scope", self.scope, *args], env=self.env,
                                   cwd=self.root, stdout=subprocess.DEVNULL, stderr=out)
        process.err = out
        self.started.append(process)
        return process

    @staticmethod
    def err(process):
        process.err.seek(0)
        return process.err.read().decode("utf-8", "replace")

    def log(self, name):
        path = os.path.join(self.root, name)
        with open(path, "w") as f:
            for i in range(20):
                f.write("2024-03-11T08:00:%02dZ INFO  [%s] line %d\n" % (i, name, i))
        return path

    def socket(self):
        found = glob.glob(os.path.join(self.env["XDG_RUNTIME_DIR"], "Varnek", self.scope + "-*.sock"))
        return found[0] if found else None

    def workspace_names(self, *paths):
        try:
            with open(os.path.join(self.data, "workspace.json"), encoding="utf-8") as f:
                text = f.read()
        except OSError:
            return False
        return all(json.dumps(path)[1:-1] in text for path in paths)

    def start_window(self, *files):
        window = self.varnek(*files)
        wait_for(self.socket, WAIT, "the first window serves its socket")
        return window

    def exit_window(self, window):
        done = subprocess.run([VARNEK, "--internal-instance-scope", self.scope, "app", "exit"], env=self.env,
                              capture_output=True, timeout=WAIT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(window.wait(timeout=WAIT), 0)

    def race_round(self, window, number, stopped):
        """`app exit`, then seven starts of `open` at once; the seventh to come must be the one window."""
        files = [self.log("round%d-%d.log" % (number, i)) for i in range(7)]
        if stopped:
            # The window takes the exit and the seven requests in one go: they all wait in its socket's
            # queue while it is stopped.
            os.kill(window.pid, signal.SIGSTOP)
        exit_request = self.varnek("--timeout", "20s", "app", "exit")
        if stopped:
            wait_for(lambda: has_connected_socket(exit_request.pid), WAIT, "app exit reaches the stopped window")
        else:
            # The starts come at any moment of the exit: while the window takes the exit request, while
            # it closes, or after its lock is free.
            time.sleep(random.uniform(0, 0.5))
        starts = [self.varnek("--timeout", "20s", "open", path) for path in files]
        if stopped:
            wait_for(lambda: all(has_connected_socket(start.pid) for start in starts), WAIT,
                     "the seven starts reach the stopped window")
            os.kill(window.pid, signal.SIGCONT)
        self.assertEqual(exit_request.wait(timeout=WAIT), 0, self.err(exit_request))
        self.assertEqual(window.wait(timeout=WAIT), 0)
        # Six hand their file over and end; the seventh is the window, unless the closing window took all
        # seven before the exit.
        wait_for(lambda: sum(start.poll() is not None for start in starts) >= 6, 30,
                 "round %d: six of seven starts ended" % number)
        running = [start for start in starts if start.poll() is None]
        for start in starts:
            if start.poll() is not None:
                self.assertEqual(start.returncode, 0, self.err(start))
        self.assertLessEqual(len(running), 1, "round %d: %d windows on one data folder" % (number, len(running)))
        if running:
            wait_for(self.socket, WAIT, "round %d: the new window serves its socket" % number)
        # Every file is open in the window that took it: the one that closed saved its tabs as it went.
        wait_for(lambda: self.workspace_names(*files), WAIT, "round %d: every file is open" % number)
        if not running:
            return self.start_window()
        self.assertIsNone(running[0].poll())
        return running[0]

    def test_starts_that_race_the_exit_become_one_window_that_opens_every_file(self):
        window = self.start_window(self.log("first.log"))
        rounds = int(os.environ.get("VARNEK_RACE_ROUNDS", "3"))
        for number in range(rounds):
            window = self.race_round(window, number, stopped=number == 0)
        self.exit_window(window)

    def test_a_fifo_among_the_files_is_left_out_and_the_others_open(self):
        window = self.start_window(self.log("first.log"))
        fifo = os.path.join(self.root, "pipe.log")
        os.mkfifo(fifo)
        first, second = self.log("a.log"), self.log("b.log")
        start = self.varnek(first, fifo, second)
        self.assertEqual(start.wait(timeout=WAIT), 0, self.err(start))
        self.assertIn(fifo + ": not a regular file", self.err(start))
        wait_for(lambda: self.workspace_names(first, second), WAIT, "a.log and b.log are open")
        self.assertFalse(self.workspace_names(fifo))
        self.exit_window(window)


if __name__ == "__main__":
    if not os.environ.get("DISPLAY"):
        print("varnek_window_starts_test: no display (run it under scripts/with-xvfb); skipped", file=sys.stderr)
        sys.exit(77)
    VARNEK = os.path.abspath(sys.argv.pop(1))
    unittest.main()
