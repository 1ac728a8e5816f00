#!/usr/bin/env python3
"""Runs "varnek eventlog list" and "varnek eventlog query" as a user would, on the saved .evtx logs of
the shared fixtures and on journal folders made here with systemd-journal-remote.

Usage: varnek_eventlog_test.py PATH_TO_VARNEK SHARED_FIXTURES_FOLDER"""

import csv
import glob
import io
import json
import re
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

VARNEK = None
FIXTURES = None
# The events libevtx's evtxexport reads from each file.
COUNTS = {"Security_short_selected.evtx": 7, "new-user-security.evtx": 4, "Application_no_crc32.evtx": 17,
          "sysmon.evtx": 358, "sample_with_a_bad_chunk_magic.evtx": 267}


def journal_remote():
    for path in ("/lib/systemd/systemd-journal-remote", "/usr/lib/systemd/systemd-journal-remote"):
        if os.access(path, os.X_OK):
            return path
    return None


class EventLogCli(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        self.env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[name] = path

    def tearDown(self):
        self.tmp.cleanup()

    def run_varnek(self, *args, cwd=None):
        done = subprocess.run([VARNEK, *args], env=self.env, cwd=cwd or self.root, capture_output=True,
                              timeout=120)
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")

    def evtx(self, name):
        # The saved logs are read in place beside the checkout, never copied into it.
        if not os.path.isdir(os.path.join(FIXTURES, "evtx")):
            self.skipTest("the shared fixtures (../shared/fixtures) are not beside this checkout")
        return os.path.join(FIXTURES, "evtx", name)

    def test_every_saved_log_gives_the_events_libevtx_reads(self):
        for name, count in COUNTS.items():
            code, out, err = self.run_varnek("eventlog", "query", self.evtx(name), "--all-history", "--output",
                                             "jsonl")
            self.assertEqual(code, 0, name + err)
            events = [json.loads(line) for line in out.splitlines()]
            self.assertEqual(len(events), count, name)
            ids = [e["recordId"] for e in events]
            self.assertEqual(ids, sorted(ids), name)  # oldest first
            damaged = name == "sample_with_a_bad_chunk_magic.evtx"
            self.assertEqual("Warning: Chunk 7 of 16 is damaged" in err, damaged, name + err)

    def test_every_saved_log_prints_each_events_xml_as_libevtx_reads_it(self):
        # Every saved log of the fixtures, among them logs saved from a selection of events, whose records
        # are numbered anew in their headers while each event keeps its own EventRecordID.
        logs = sorted(glob.glob(os.path.join(self.evtx(""), "*.evtx")))
        self.assertGreaterEqual(len(logs), 5)
        evtxexport = shutil.which("evtxexport")
        for log in logs:
            name = os.path.basename(log)
            code, out, err = self.run_varnek("eventlog", "query", log, "--all-history", "--xml")
            self.assertEqual(code, 0, name + err)
            self.assertNotIn("could not be read", err, name)
            printed = [e.strip() for e in re.split(r"(?=<Event xmlns)", out) if e.startswith("<Event")]
            self.assertFalse(out.startswith("\n") or "\n\n<Event" in out, name)  # no empty XML among them
            self.assertGreater(len(printed), 0, name)
            if evtxexport:
                export = subprocess.run([evtxexport, "-f", "xml", log], capture_output=True, timeout=120)
                theirs = [e.strip() for e in re.split(r"(?=<Event xmlns)", export.stdout.decode("utf-8"))
                          if e.startswith("<Event")]
                self.assertEqual(sorted(printed), sorted(theirs), name)
            code, out, err = self.run_varnek("eventlog", "query", log, "--all-history", "--xml", "--output",
                                             "jsonl")
            self.assertEqual(code, 0, name + err)
            events = [json.loads(line) for line in out.splitlines()]
            self.assertEqual(len(events), len(printed), name)
            for event in events:
                self.assertIn("<EventRecordID>%d</EventRecordID>" % event["recordId"], event["xml"], name)
            code, out, err = self.run_varnek("eventlog", "query", log, "--all-history", "--output", "jsonl")
            self.assertEqual([e["message"] for e in events], [json.loads(line)["message"]
                                                              for line in out.splitlines()], name)

    def test_filters_last_and_xml(self):
        sysmon = self.evtx("sysmon.evtx")
        code, out, _ = self.run_varnek("eventlog", "query", sysmon, "--all-history", "--id", "1", "--output",
                                       "json")
        self.assertEqual(code, 0)
        events = json.loads(out)["events"]
        self.assertTrue(events)
        self.assertTrue(all(e["id"] == 1 and e["provider"] == "Microsoft-Windows-Sysmon" for e in events))
        self.assertIn("Image: ", events[0]["message"])

        code, out, _ = self.run_varnek("eventlog", "query", sysmon, "--last", "3", "--output", "csv")
        rows = list(csv.reader(io.StringIO(out)))
        self.assertEqual((code, rows[0][:3], len(rows)), (0, ["time", "utc", "level"], 4))

        code, out, _ = self.run_varnek("eventlog", "query", sysmon, "--xml", "--last", "1")
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("<Event ") and out.endswith("</Event>\n"), out[:80])
        self.assertEqual(out.count("<Event "), 1)

        code, out, err = self.run_varnek("eventlog", "query", sysmon, "--text", "no such text anywhere",
                                         "--output", "jsonl")
        self.assertEqual((code, out), (1, ""))
        # No match in json is still a document a JSON reader takes, with the exit code saying no match.
        code, out, err = self.run_varnek("eventlog", "query", sysmon, "--text", "no such text anywhere",
                                         "--output", "json")
        self.assertEqual((code, json.loads(out)), (1, {"schemaVersion": 1, "events": []}))
        code, out, err = self.run_varnek("eventlog", "query", sysmon, "--xpath", "*[System[timediff(@x)]]")
        self.assertNotEqual(code, 0)
        self.assertIn("not valid Event Log XPath", err)

    def test_a_relative_log_is_the_working_folders_and_a_cut_answer_says_so(self):
        sysmon = self.evtx("sysmon.evtx")
        code, out, err = self.run_varnek("eventlog", "query", "sysmon.evtx", "--output", "jsonl",
                                         cwd=os.path.dirname(sysmon))
        self.assertEqual(code, 0, err)
        self.assertEqual(len(out.splitlines()), 100)
        self.assertIn("the newest 100 events are shown and the log holds more", err)
        # --last as large as the log, or all of it: nothing was left out, so nothing is said.
        for history in (("--last", str(COUNTS["sysmon.evtx"])), ("--all-history",)):
            code, out, err = self.run_varnek("eventlog", "query", os.path.join("..", "evtx", "sysmon.evtx"),
                                             *history, "--output", "jsonl", cwd=os.path.dirname(sysmon))
            self.assertEqual((code, len(out.splitlines())), (0, COUNTS["sysmon.evtx"]), err)
            self.assertNotIn("holds more", err)

    def test_a_log_cut_inside_a_chunk_header_counts_that_chunks_records_as_lost(self):
        # Cut 600 bytes into the second chunk: its header still counts its records, none of which is whole.
        with open(self.evtx("sysmon.evtx"), "rb") as f:
            whole = f.read()
        cut = os.path.join(self.root, "cut.evtx")
        with open(cut, "wb") as f:
            f.write(whole[:4096 + 65536 + 600])
        code, out, err = self.run_varnek("eventlog", "query", cut, "--all-history", "--output", "jsonl")
        self.assertEqual((code, len(out.splitlines())), (0, 41), err)
        self.assertEqual(err, "Warning: Chunk 2 of 2 is cut short by the end of the file: 40 records lost; the rest "
                              "of the log was read.\n")

    def test_bad_files_give_clear_errors(self):
        text = os.path.join(self.root, "text.evtx")
        with open(text, "w") as f:
            f.write("not an event log\n")
        for path in (text, os.path.join(self.root, "missing.evtx")):
            code, out, err = self.run_varnek("eventlog", "query", path)
            self.assertEqual(code, 3, err)
            self.assertIn("The file does not exist or is not an event log.", err)
        # A path is a file whatever its name: one that is not there is said to be missing, not taken for a
        # channel, and a saved log renamed is read.
        code, out, err = self.run_varnek("eventlog", "query", "./missing", "--output", "jsonl")
        self.assertEqual((code, err), (3, "Error: The file does not exist or is not an event log.\n"))
        os.symlink(self.evtx("new-user-security.evtx"), os.path.join(self.root, "security.bak"))
        code, out, err = self.run_varnek("eventlog", "query", os.path.join(self.root, "security.bak"), "--output",
                                         "jsonl")
        self.assertEqual((code, len(out.splitlines())), (0, COUNTS["new-user-security.evtx"]), err)
        # A FIFO or a device named like a log is refused at once: reading one would wait or never end.
        os.mkfifo(os.path.join(self.root, "pipe.evtx"))
        os.mkfifo(os.path.join(self.root, "pipe.journal"))
        os.symlink("/dev/zero", os.path.join(self.root, "zero.evtx"))
        for name in ("pipe.evtx", "pipe.journal", "zero.evtx"):
            code, out, err = self.run_varnek("eventlog", "query", name, "--output", "json")
            self.assertEqual((code, err), (2, "Error: The file cannot be opened (not a regular file)\n"), name)
            self.assertEqual(json.loads(out)["error"]["code"], "InvalidArguments", name)

    def test_a_hostile_log_ends_in_an_error_with_bounded_memory(self):
        # libevtx crashes or allocates without end on it: only the reader process may go down.
        hostile = self.evtx("hostile/template-values.evtx")
        code, out, err = self.run_varnek("eventlog", "query", hostile, "--all-history")
        self.assertNotIn(code, (-6, -9, -11), err)
        # Either the reader's error, or, where the library fails its allocations cleanly, a read around
        # the records it could not read.
        if code == 0:
            self.assertIn("could not be read", err)
        else:
            self.assertIn("the event log is damaged or too large to read: ", err)
        # Every finished descendant counts: the reader's memory is bounded by its limits, not by the file.
        self.assertLess(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, 2 * 1024 * 1024)

    @unittest.skipUnless(journal_remote(), "systemd-journal-remote is missing")
    def test_a_journal_folder_is_queried_like_a_log(self):
        folder = os.path.join(self.root, "journal")
        os.mkdir(folder)
        export = os.path.join(self.root, "entries.export")
        with open(export, "w") as f:
            for i, (ident, priority) in enumerate([("sshd", 3), ("cron", 6), ("sshd", 4)]):
                f.write(f"__REALTIME_TIMESTAMP={(1_700_000_000 + i) * 1_000_000}\n"
                        f"__MONOTONIC_TIMESTAMP={(100 + i) * 1_000_000}\n"
                        "_BOOT_ID=0123456789abcdef0123456789abcdef\n_HOSTNAME=host\n"
                        f"SYSLOG_IDENTIFIER={ident}\nPRIORITY={priority}\n_PID={10 + i}\nMESSAGE=line {i}\n\n")
        subprocess.run([journal_remote(), "-o", os.path.join(folder, "x.journal"), export], check=True,
                       capture_output=True)
        code, out, err = self.run_varnek("eventlog", "query", folder, "--level", "error", "--output", "jsonl")
        self.assertEqual(code, 0, err)
        events = [json.loads(line) for line in out.splitlines()]
        self.assertEqual([(e["provider"], e["level"], e["message"]) for e in events],
                         [("sshd", "Error", "line 0")])
        code, out, _ = self.run_varnek("eventlog", "query", folder, "--provider", "sshd")
        self.assertEqual(code, 0)
        self.assertEqual(len(out.splitlines()), 3)  # the header and two events
        # Named from the working folder, as a path: the folder, not a channel of that name.
        code, out, err = self.run_varnek("eventlog", "query", "./journal", "--provider", "cron", "--output", "jsonl")
        self.assertEqual((code, [json.loads(line)["message"] for line in out.splitlines()]), (0, ["line 1"]), err)
        # A relative path with a slash is a path too, with or without "./".
        os.makedirs(os.path.join(self.root, "saved"))
        os.symlink(folder, os.path.join(self.root, "saved", "journal"))
        code, out, err = self.run_varnek("eventlog", "query", "saved/journal", "--provider", "cron", "--output",
                                         "jsonl")
        self.assertEqual((code, [json.loads(line)["message"] for line in out.splitlines()]), (0, ["line 1"]), err)
        # A copy cut short beside it is left out and said to be; a folder of nothing else is an error,
        # never an empty log.
        with open(os.path.join(folder, "x.journal"), "rb") as f:
            whole = f.read()
        cut = os.path.join(self.root, "cut")
        os.mkdir(cut)
        with open(os.path.join(cut, "y.journal"), "wb") as f:
            f.write(whole[:len(whole) // 2])
        shutil.copy(os.path.join(cut, "y.journal"), os.path.join(folder, "y.journal"))
        code, out, err = self.run_varnek("eventlog", "query", "./journal", "--output", "jsonl")
        self.assertEqual((code, len(out.splitlines())), (0, 3), err)
        self.assertEqual(err, "Warning: 1 journal file of this folder is damaged (cut short or corrupt) and left "
                              "out.\n")
        code, out, err = self.run_varnek("eventlog", "query", "./cut", "--output", "jsonl")
        self.assertEqual(code, 5, err)
        self.assertEqual(json.loads(out)["error"]["code"], "OperationFailed")

    @unittest.skipUnless(journal_remote(), "systemd-journal-remote is missing")
    def test_a_journal_entry_with_huge_or_binary_fields_is_printed_not_lost(self):
        # A program's whole output as one message, a core dump stored in the journal, bytes that are not
        # text: each entry is printed, its fields clipped, and every output form stays well formed.
        messages = [b"first", b"big " + b"y" * (3 << 20), b"ctl\x01\x1b[31m\x7f bad\xff\xfe nul\x00 end",
                    b"dump follows", b"last"]
        folder = os.path.join(self.root, "journal")
        os.mkdir(folder)
        export = os.path.join(self.root, "entries.export")
        with open(export, "wb") as f:
            for i, message in enumerate(messages):
                f.write(b"__REALTIME_TIMESTAMP=%d\n__MONOTONIC_TIMESTAMP=%d\n"
                        b"_BOOT_ID=0123456789abcdef0123456789abcdef\n_HOSTNAME=host\nSYSLOG_IDENTIFIER=app\n"
                        b"PRIORITY=3\n" % ((1_700_000_000 + i) * 1_000_000, (100 + i) * 1_000_000))
                if message == b"dump follows":
                    f.write(b"COREDUMP\n" + struct.pack("<Q", 2 << 20) + b"\x7fELF" * (1 << 19) + b"\n")
                f.write(b"MESSAGE\n" + struct.pack("<Q", len(message)) + message + b"\n\n")
        subprocess.run([journal_remote(), "-o", os.path.join(folder, "x.journal"), export], check=True,
                       capture_output=True)
        code, out, err = self.run_varnek("eventlog", "query", "./journal", "--all-history", "--output", "jsonl")
        self.assertEqual(code, 0, err)
        events = [json.loads(line) for line in out.splitlines()]
        self.assertEqual([e["message"][:12] for e in events],
                         ["first", "big yyyyyyyy", "ctl\x01\x1b[31m\x7f b", "dump follows", "last"])
        self.assertIn("bad\ufffd\ufffd nul\x00 end", events[2]["message"])
        code, out, err = self.run_varnek("eventlog", "query", "./journal", "--all-history", "--output", "csv")
        rows = list(csv.reader(io.StringIO(out)))
        self.assertEqual((code, len(rows), {len(row) for row in rows}), (0, 6, {len(rows[0])}), err)
        code, out, err = self.run_varnek("eventlog", "query", "./journal", "--all-history")
        lines = out.splitlines()
        self.assertEqual((code, len(lines)), (0, 6), err)
        self.assertTrue(all(len(line) < 2100 for line in lines))
        self.assertNotIn("\x1b", out)

    def test_a_missing_channel_and_the_windows_generator_are_told_apart(self):
        # A channel that is not there and a saved log that is not there are both not found.
        code, out, err = self.run_varnek("eventlog", "query", "System")
        self.assertEqual(code, 3, err)
        self.assertIn('There is no event log named "System" on this system: it has the systemd journal', err)
        code, out, err = self.run_varnek("eventlog", "query", os.path.join(self.root, "missing.evtx"))
        self.assertEqual(code, 3, err)
        code, out, err = self.run_varnek("eventlog", "query", "Varnek-Synthetic/rate=10")
        self.assertNotEqual(code, 0)
        self.assertIn('"Varnek-Synthetic/rate=10" is the window\'s generator of test events, not a log of this '
                      "system: open it in a Varnek window (varnek eventlog open).", err)
        code, out, err = self.run_varnek("eventlog", "query", "Varnek-Synthetic/nope=1")
        self.assertIn("generator of test events with settings it does not take", err)

    def test_list_names_the_journal(self):
        code, out, err = self.run_varnek("eventlog", "list", "--output", "json")
        self.assertEqual(code, 0, err)
        channels = json.loads(out)["channels"]
        self.assertEqual([c["channel"] for c in channels], ["Journal"])
        self.assertEqual(channels[0]["uri"], "eventlog://local/Journal")


if __name__ == "__main__":
    VARNEK = os.path.abspath(sys.argv.pop(1))
    FIXTURES = os.path.abspath(sys.argv.pop(1))
    FIXTURES = os.environ.get("VARNEK_SHARED_FIXTURES") or FIXTURES
    unittest.main()
