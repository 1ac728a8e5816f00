#!/usr/bin/env python3
"""Runs the real varnek executable as a user would: commands, output and exit codes.

Usage: varnek_cli_test.py PATH_TO_VARNEK. Every run gets its own home, data, configuration and
runtime folders, so nothing of the user's is read or changed."""

import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

VARNEK = None
SEARCH_USAGE = "Run \"varnek help search\" for usage.\n"


class VarnekCli(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        self.env = dict(os.environ)
        # No desktop session: a start that would open the window must refuse instead.
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(root, sub)
            os.makedirs(path, mode=0o700)
            self.env[name] = path
        self.data = os.path.join(root, "data", "Varnek")
        self.root = root

    def tearDown(self):
        self.tmp.cleanup()

    def run_varnek(self, *args, cwd=None):
        done = subprocess.run([VARNEK, *args], env=self.env, cwd=cwd or self.root, capture_output=True, timeout=60)
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")

    def test_version_and_help_texts(self):
        code, out, err = self.run_varnek("version")
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"^Varnek \d+\.\d+\.\d+\n$")
        code, verbose, _ = self.run_varnek("version", "-v")
        self.assertIn("\ncommit: ", verbose)
        code, out, _ = self.run_varnek("version", "--output", "json")
        self.assertEqual(json.loads(out)["product"], "Varnek")

        _, general, _ = self.run_varnek("help")
        _, switch, _ = self.run_varnek("--help")
        self.assertEqual(general, switch)
        code, exit_codes, _ = self.run_varnek("help", "exit-codes")
        self.assertEqual(code, 0)
        self.assertEqual(len(exit_codes.splitlines()), 13)
        self.assertEqual(exit_codes.splitlines()[1], "   0  Success               success")

        code, out, err = self.run_varnek("help", "nothing-here")
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err, "Error: no help for 'nothing-here'; run \"varnek help\" for the list of commands\n")

    def test_parse_errors_and_exit_codes(self):
        cases = [
            (["monitor"], 2, "Error: 'monitor' needs a subcommand: list, add, remove, enable, disable, pause, resume\n"
                             "Run \"varnek help monitor\" for usage.\n"),
            (["open", "a.log", "--new-tab"], 9,
             "Error: option --new-tab is planned but not available in this version\n"),
            (["workspace", "list"], 9, "Error: 'workspace list' is reserved for a future version of Varnek\n"),
            (["workspace"], 2, "Error: 'workspace' needs a subcommand: save, load, list, close\n"
                               "Run \"varnek help workspace\" for usage.\n"),
            (["settings", "set", "a", "b"], 9, "Error: 'settings set' is planned but not available in this version\n"),
            (["--internal-shell-sandbox", "a b", "version"], 2,
             "Error: --internal-shell-sandbox expects 1 to 64 of A-Z a-z 0-9 . _ -\n"),
            (["--internal-slow-io", "x500:/tmp", "version"], 2,
             "Error: --internal-slow-io expects <milliseconds 1..60000>:<folder>\n"),
            (["--internal-slow-io", "500:", "version"], 2,
             "Error: --internal-slow-io expects <milliseconds 1..60000>:<folder>\n"),
            (["--internal-slow-io", "0:/tmp", "version"], 2,
             "Error: --internal-slow-io expects <milliseconds 1..60000>:<folder>\n"),
            (["--internal-instance-scope", "a b", "version"], 2,
             "Error: --internal-instance-scope expects 1 to 48 of A-Z a-z 0-9 . _ -\n"),
            (["app", "exit"], 10, "Error: Varnek is not running\n"),
            (["search", ""], 2, "Error: the search text is empty\n" + SEARCH_USAGE),
            (["search", "ERROR"], 2,
             "Error: search needs a scope: files or folders, --open-files or --current\n" + SEARCH_USAGE),
            (["search", "ERROR", "app.log", "--structured", "--regex"], 2,
             "Error: --structured cannot be combined with --regex or --whole-word\n" + SEARCH_USAGE),
            (["search", "ERROR", "app.log", "--encoding", "klingon"], 2,
             "Error: unknown encoding 'klingon' (auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250, "
             "windows-1252)\n" + SEARCH_USAGE),
            (["search", "ERROR", "app.log", "--max-results", "0"], 2,
             "Error: --max-results expects a number from 1 to 100000000, got '0'\n" + SEARCH_USAGE),
            (["search", "ERROR", "app.log", "--context-before", "1001"], 2,
             "Error: --context-before expects a number from 0 to 1000, got '1001'\n" + SEARCH_USAGE),
            (["search", "ERROR", "app.log", "--ui", "--no-ui"], 2,
             "Error: --ui and --no-ui cannot be combined\n" + SEARCH_USAGE),
            (["search", "ERROR", "--open-files", "--no-ui"], 2,
             "Error: --open-files and --current search inside the running Varnek window (they imply --ui)\n"
             + SEARCH_USAGE),
            (["search", "ERROR", "app.log", "--no-ui"], 9,
             "Error: 'search' is planned but not available in this version\n"),
            (["search", "ERROR", "--current"], 9, "Error: 'search' is planned but not available in this version\n"),
            (["@" + os.path.join(self.root, "missing.rsp")], 3, None),
        ]
        for args, expected_code, expected_err in cases:
            code, out, err = self.run_varnek(*args)
            self.assertEqual(code, expected_code, args)
            if expected_err is not None:
                self.assertEqual(err, expected_err, args)
            self.assertEqual(out, "", args)

        for value in ("500:/tmp", "500x:/tmp"):  # the number is read up to its first non-digit
            code, out, err = self.run_varnek("--internal-slow-io", value, "version")
            self.assertEqual((code, err), (0, ""), value)

        code, out, err = self.run_varnek()
        self.assertEqual(code, 5)
        self.assertIn("the Varnek window needs a desktop session", err)

    def test_json_error_object(self):
        for output in ("json", "JSON"):
            code, out, err = self.run_varnek("settings", "list", "--output", output, "--bogus")
            self.assertEqual(code, 2)
            self.assertEqual(json.loads(out)["error"]["code"], "InvalidArguments")
            self.assertTrue(err.startswith("Error: unknown option '--bogus' for 'settings list'"))

    def test_planned_window_commands_say_so_without_a_window(self):
        # Even without a desktop session these are answered as not available, never by a window start.
        for args in (("recent", "open", "1"), ("favorites", "open", "/tmp"), ("alerts", "open", "e1"),
                     ("search", "x", "--open-files", "--ui")):
            code, _, err = self.run_varnek(*args)
            self.assertEqual(code, 9, args)
            self.assertNotIn("desktop session", err)
        code, _, err = self.run_varnek("recent", "open", "0")
        self.assertEqual(code, 2)
        self.assertIn("1-based position", err)

    def test_diagnostics_says_no_window_runs(self):
        code, out, _ = self.run_varnek("diagnostics", "--output", "json")
        self.assertEqual(code, 0)
        facts = json.loads(out)
        self.assertIs(facts["instanceRunning"], False)
        self.assertEqual({"autostart", "fileManagerMenu", "menuEntry", "desktopShortcut"} - facts.keys(), set())

    def test_settings_json_jsonl_and_csv(self):
        code, out, _ = self.run_varnek("settings", "get", "general.closeAction", "--output", "json")
        self.assertEqual(code, 0)
        self.assertEqual(json.loads(out), {"schemaVersion": 1, "key": "general.closeAction", "value": "ask",
                                           "type": "enum"})
        parsed = subprocess.run([sys.executable, "-m", "json.tool"], input=out.encode(), capture_output=True)
        self.assertEqual(parsed.returncode, 0)

        _, out, _ = self.run_varnek("settings", "list", "--output", "json")
        entries = json.loads(out)["settings"]
        self.assertGreater(len(entries), 50)
        _, out, _ = self.run_varnek("settings", "list", "--output", "jsonl")
        lines = out.splitlines()
        self.assertEqual(len(lines), len(entries))
        self.assertEqual([json.loads(line)["key"] for line in lines], [e["key"] for e in entries])
        _, out, _ = self.run_varnek("settings", "list", "--output", "csv")
        rows = list(csv.reader(io.StringIO(out)))
        self.assertEqual(rows[0], ["key", "value", "type", "allowed", "applies", "description"])
        self.assertEqual(len(rows), len(entries) + 1)

        code, out, err = self.run_varnek("diagnostics", "--output", "json")
        self.assertEqual(code, 0)
        self.assertEqual(len(json.loads(out)), 26)

    def test_switches_written_as_settings_list_names_them_are_read(self):
        _, out, _ = self.run_varnek("settings", "list", "--output", "json")
        allowed = {entry["key"]: entry["allowed"] for entry in json.loads(out)["settings"]}
        self.assertEqual(allowed["viewer.wordWrap"], "true|false")
        os.makedirs(self.data, exist_ok=True)
        with open(os.path.join(self.data, "settings.ini"), "w") as f:
            f.write("view.wordWrap=true\nview.lineNumbers=false\n")
        for key, value in (("viewer.wordWrap", "true"), ("viewer.lineNumbers", "false")):
            code, out, err = self.run_varnek("settings", "get", key)
            self.assertEqual((code, out, err), (0, value + "\n", ""), key)

    def test_response_file_and_favorites(self):
        logs = os.path.join(self.root, "logs")
        os.mkdir(logs)
        rsp = os.path.join(self.root, "args.rsp")
        with open(rsp, "w", encoding="utf-8") as f:
            f.write("# favourites\nfavorites\n  add\n" + logs + "\n")
        code, out, err = self.run_varnek("@" + rsp)
        self.assertEqual((code, out, err), (0, "Added 1 favorite folder(s).\n", ""))
        with open(os.path.join(self.data, "settings.ini"), encoding="utf-8") as f:
            self.assertIn(logs, f.read())
        code, out, _ = self.run_varnek("favorites", "list", "--output", "csv")
        self.assertEqual(list(csv.reader(io.StringIO(out))), [["path"], [logs]])

        code, out, err = self.run_varnek("favorites", "add", os.path.join(self.root, "missing"))
        self.assertEqual(code, 3)

    def test_relative_paths_are_made_absolute(self):
        os.mkdir(os.path.join(self.root, "sub"))
        with open(os.path.join(self.root, "sub", "app.log"), "w") as f:
            f.write("line\n")
        code, out, err = self.run_varnek("monitor", "add", "app.log", cwd=os.path.join(self.root, "sub"))
        self.assertEqual((code, err), (0, ""))
        _, out, _ = self.run_varnek("monitor", "list", "--output", "jsonl")
        self.assertEqual(json.loads(out)["path"], os.path.join(self.root, "sub", "app.log"))

    def test_a_fifo_or_a_device_is_refused_as_a_log_without_waiting(self):
        fifo = os.path.join(self.root, "fifo.log")
        os.mkfifo(fifo)
        # Opening the FIFO for reading would wait for a writer: the time-out of run_varnek catches a hang.
        for args in (("fifo.log",), ("open", fifo), ("monitor", "add", "fifo.log"),
                     ("monitor", "add", "/dev/null")):
            code, out, err = self.run_varnek(*args)
            self.assertEqual((code, out), (2, ""), args)
            self.assertIn("not a regular file", err, args)
        _, out, _ = self.run_varnek("monitor", "list", "--output", "jsonl")
        self.assertEqual(out, "")

    def test_control_characters_of_names_never_reach_the_console_raw(self):
        # A file name may hold a line feed or a terminal's escape sequence: the text table keeps one row per
        # file and the terminal is never sent the sequence; JSON and CSV keep the name exactly.
        names = ["new\nline.log", "title\x1b]0;owned\x07.log", "plain.log"]
        for name in names:
            with open(os.path.join(self.root, name), "w") as f:
                f.write("line\n")
        code, out, err = self.run_varnek("monitor", "add", *names)
        self.assertEqual((code, err), (0, ""))
        code, out, err = self.run_varnek("monitor", "list")
        self.assertEqual(code, 0, err)
        lines = out.splitlines()
        self.assertEqual(len(lines), 4, out)
        self.assertEqual([line.split()[-1] for line in lines[1:]], ["true"] * 3)
        self.assertFalse(re.search(r"[\x00-\x08\x0b-\x1f\x7f]", out), repr(out))
        self.assertIn(os.path.join(self.root, "new\ufffdline.log"), out)
        _, out, _ = self.run_varnek("monitor", "list", "--output", "jsonl")
        self.assertEqual([json.loads(line)["path"] for line in out.splitlines()],
                         [os.path.join(self.root, name) for name in names])
        _, out, _ = self.run_varnek("monitor", "list", "--output", "csv")
        self.assertEqual([row[0] for row in csv.reader(io.StringIO(out))][1:],
                         [os.path.join(self.root, name) for name in names])
        # Records and errors name the file the same way.
        code, out, err = self.run_varnek("formats", "detect", names[1])
        self.assertEqual(code, 0, err)
        self.assertTrue(out.startswith("file:") and "\x1b" not in out and "\x07" not in out, repr(out))
        code, out, err = self.run_varnek("formats", "detect", "gone\x1b[2J.log")
        self.assertEqual(code, 3)
        self.assertEqual(err, "Error: cannot open '%s': No such file or directory\n"
                         % os.path.join(self.root, "gone\ufffd[2J.log"))
        # The reports of a folder configuration and of a format's resolution too.
        os.mkdir(os.path.join(self.root, "logs"))
        with open(os.path.join(self.root, "logs", ".varnek"), "w") as f:
            f.write('{"schemaVersion": 1, "rules": [{"match": "a\\u001b]0;x\\u0007.log", "format": "builtin:json"}]}')
        for args in (("config", "validate", "logs"), ("formats", "resolve", names[1])):
            code, out, err = self.run_varnek(*args)
            self.assertEqual(code, 0, err)
            self.assertFalse(re.search(r"[\x00-\x08\x0b-\x1f\x7f]", out), repr(out))
            self.assertIn("\ufffd]0;", out)

    def test_monitoring_or_favourites_past_what_the_settings_keep_are_refused_not_dropped(self):
        many = os.path.join(self.root, "many")
        os.mkdir(many)
        for i in range(500):
            open(os.path.join(many, "f%03d.log" % i), "w").close()
        extra = os.path.join(self.root, "extra.log")
        open(extra, "w").close()
        code, out, err = self.run_varnek("monitor", "add", os.path.join(many, "*.log"), extra)
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err, "Error: Varnek monitors at most 500 files: 0 are monitored, and these would make 501\n")
        _, out, _ = self.run_varnek("monitor", "list", "--output", "jsonl")
        self.assertEqual(out, "")
        code, out, err = self.run_varnek("monitor", "add", os.path.join(many, "*.log"))
        self.assertEqual((code, out), (0, "Saved 500 monitored file(s).\n"), err)
        code, _, err = self.run_varnek("monitor", "add", extra)
        self.assertEqual(code, 2, err)
        _, out, _ = self.run_varnek("monitor", "list", "--output", "jsonl")
        self.assertEqual(len(out.splitlines()), 500)
        # Favourites keep 1000 the same way.
        folders = [os.path.join(many, "d%04d" % i) for i in range(1001)]
        for folder in folders:
            os.mkdir(folder)
        code, out, err = self.run_varnek("favorites", "add", *folders)
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err, "Error: Varnek keeps at most 1000 favorite folders: 0 are kept, and these would make "
                              "1001\n")
        code, out, err = self.run_varnek("favorites", "add", *folders[:1000])
        self.assertEqual((code, out), (0, "Added 1000 favorite folder(s).\n"), err)

    def test_knowledge_export_takes_only_an_empty_or_new_folder(self):
        busy = os.path.join(self.root, "busy")
        os.mkdir(busy)
        open(os.path.join(busy, "note.txt"), "w").close()
        fifo = os.path.join(self.root, "pipe")
        os.mkfifo(fifo)
        for target, message in ((busy, "the folder is not empty: " + busy), (fifo, "'%s' is not a folder" % fifo)):
            code, out, err = self.run_varnek("knowledge", "export", target)
            self.assertEqual((code, out, err), (2, "", "Error: " + message + "\n"), target)
        self.assertEqual(os.listdir(busy), ["note.txt"])
        code, _, err = self.run_varnek("knowledge", "export", os.path.join(self.root, "new"))
        self.assertEqual(code, 0, err)
        self.assertTrue(os.path.exists(os.path.join(self.root, "new", "index.json")))

    def test_a_wildcard_names_the_files_the_search_scope_would(self):
        sub = os.path.join(self.root, "sub")
        os.makedirs(os.path.join(sub, "folder.log"))
        for name in ("b.log", "a.log", ".hidden.log", "note.txt"):
            with open(os.path.join(sub, name), "w") as f:
                f.write("line\n")
        os.symlink(os.path.join(sub, "folder.log"), os.path.join(sub, "linked.log"))
        os.mkfifo(os.path.join(sub, "pipe.log"))  # no file a pattern names
        code, out, err = self.run_varnek("monitor", "add", os.path.join(sub, "*.log"))
        self.assertEqual((code, err), (0, ""))
        _, out, _ = self.run_varnek("monitor", "list", "--output", "jsonl")
        paths = [json.loads(line)["path"] for line in out.splitlines()]
        self.assertEqual(paths, [os.path.join(sub, "a.log"), os.path.join(sub, "b.log")])
        code, _, err = self.run_varnek("monitor", "add", os.path.join(sub, "*.nothing"))
        self.assertEqual(code, 3)
        self.assertIn("no files match", err)
        code, _, err = self.run_varnek("monitor", "add", os.path.join(self.root, "s*", "a.log"))
        self.assertEqual(code, 2)
        self.assertIn("wildcards are only supported in the file name", err)

    def test_csv_cells_never_start_a_formula(self):
        os.makedirs(self.data, exist_ok=True)
        with open(os.path.join(self.data, "recent.txt"), "w", encoding="utf-8") as f:
            f.write('{"v":1,"t":"varnek-recent"}\n')
            f.write('{"t":"file","path":"=HYPERLINK(\\"http://x\\",\\"y\\")","utc":"2026-10-05T10:00:00.000Z",'
                    '"count":2}\n')
        code, out, _ = self.run_varnek("recent", "files", "--output", "csv")
        self.assertEqual(code, 0)
        rows = list(csv.reader(io.StringIO(out)))
        self.assertEqual(rows[0], ["path", "lastUsed", "uses"])
        self.assertEqual(rows[1], ["'=HYPERLINK(\"http://x\",\"y\")", "2026-10-05T10:00:00.000Z", "2"])

    def test_startup_dry_run_changes_nothing(self):
        code, out, err = self.run_varnek("startup", "enable", "--minimized", "--dry-run")
        self.assertEqual((code, err), (0, ""))
        self.assertIn('"' + os.path.realpath(VARNEK) + '" --autostart --minimized', out)
        self.assertFalse(os.path.exists(os.path.join(self.env["XDG_CONFIG_HOME"], "autostart")))
        code, out, _ = self.run_varnek("startup", "enable")
        self.assertEqual(code, 0)
        _, out, _ = self.run_varnek("startup", "status", "--output", "json")
        self.assertEqual((json.loads(out)["autostart"], json.loads(out)["mode"]), ("registered", "tray"))
        code, out, _ = self.run_varnek("startup", "disable")
        self.assertEqual((code, out), (0, "Varnek will no longer start when you log in.\n"))
        _, out, _ = self.run_varnek("startup", "status", "--output", "json")
        self.assertEqual((json.loads(out)["autostart"], json.loads(out)["mode"]), ("absent", "none"))

    def test_a_forensic_start_that_only_prints_leaves_nothing(self):
        # Help and refusals on the computer under investigation: no data folder, nothing left in the
        # runtime or temporary folder.
        tmp = os.path.join(self.root, "tmp")
        os.makedirs(tmp, mode=0o700)
        self.env["TMPDIR"] = tmp
        case = os.path.join(self.root, "case")
        os.makedirs(case)
        log = os.path.join(case, "app.log")
        with open(log, "w", encoding="utf-8") as f:
            f.write("one line\n")
        for args, code in ((("--forensic", "--help"), 0),
                           (("--forensic", log), 5),  # no desktop session here
                           (("--forensic", "eventlog", "--help"), 0),
                           (("--forensic", "--output-root", case, "alerts", "--help"), 0),
                           (("--forensic", "version"), 2),
                           (("--forensic", "--output-root", case, "settings", "list"), 2)):
            done, out, err = self.run_varnek(*args)
            self.assertEqual(done, code, (args, err))
            self.assertTrue(out or err, args)
            left = [os.path.join(folder, name) for folder, subs, files in os.walk(self.root)
                    for name in subs + files]
            self.assertEqual(sorted(left), sorted(os.path.join(self.root, sub) for sub in
                                                  ("home", "data", "config", "run", "tmp", "case", "case/app.log")),
                             args)

    def test_reading_commands_make_no_file_in_the_data_folder(self):
        # A command beside a Forensic Mode window must not touch its data folder: not even a test file
        # made and removed at once, which the kernel's own watch of the folder would see.
        import ctypes
        os.makedirs(self.data, mode=0o700)
        libc = ctypes.CDLL(None, use_errno=True)
        in_nonblock, in_create, in_moved_to, in_delete = 0o4000, 0x100, 0x80, 0x200
        watch = libc.inotify_init1(in_nonblock)
        self.assertGreaterEqual(watch, 0)
        try:
            self.assertGreaterEqual(libc.inotify_add_watch(watch, self.data.encode(),
                                                           in_create | in_moved_to | in_delete), 0)
            for args in (("settings", "get", "general.closeAction"), ("recent", "files"),
                         ("settings", "list"), ("diagnostics", "--output", "json")):
                code, _, err = self.run_varnek(*args)
                self.assertEqual(code, 0, (args, err))
            try:
                events = os.read(watch, 65536)
            except BlockingIOError:
                events = b""
            self.assertEqual(events, b"", "files made or removed in the data folder")
            _, out, _ = self.run_varnek("diagnostics", "--output", "json")
            self.assertIs(json.loads(out)["dataWritable"], True)  # asked, not tried
        finally:
            os.close(watch)

    def test_startup_enable_keeps_the_users_switch(self):
        entry = os.path.join(self.env["XDG_CONFIG_HOME"], "autostart", "varnek.desktop")
        code, _, _ = self.run_varnek("startup", "enable")
        self.assertEqual(code, 0)
        with open(entry, "a") as f:
            f.write("Hidden=true\n")
        code, out, err = self.run_varnek("startup", "enable", "--minimized")
        self.assertEqual(code, 0)
        self.assertIn("switched off", err)
        with open(entry) as f:
            self.assertIn("Hidden=true\n", f.read())
        _, out, _ = self.run_varnek("startup", "status", "--output", "json")
        self.assertEqual((json.loads(out)["autostart"], json.loads(out)["mode"]), ("disabled-by-user", "minimized"))

    def sandboxed(self, *args):
        return self.run_varnek("--internal-shell-sandbox", "t1", *args)

    def home_files(self):
        found = set()
        for top in ("home", "data", "config"):
            for folder, _, names in os.walk(os.path.join(self.root, top)):
                found.update(os.path.join(folder, name) for name in names)
        return found

    def test_the_sandbox_keeps_every_integration_write_and_the_integration_round_trips(self):
        self.env["TMPDIR"] = os.path.join(self.root, "tmp")
        os.makedirs(self.env["TMPDIR"])
        sandbox = os.path.join(self.env["TMPDIR"], "Varnek-Sandbox", "t1")
        # A file manager found on PATH gets the Varnek menu in its own action folder.
        tools = os.path.join(self.root, "bin")
        os.makedirs(tools)
        with open(os.path.join(tools, "nautilus"), "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(os.path.join(tools, "nautilus"), 0o755)
        self.env["PATH"] = tools + os.pathsep + self.env.get("PATH", "")
        before = self.home_files()
        code, out, err = self.sandboxed("startup", "enable", "--tray")
        self.assertEqual((code, out, err), (0, "Varnek will start when you log in (in the tray).\n", ""))
        self.assertTrue(os.path.exists(os.path.join(sandbox, "config", "autostart", "varnek.desktop")))
        _, out, _ = self.sandboxed("startup", "status")
        self.assertEqual(out, "autostart:   registered\nmode:        tray\ndescription: Installed\n")
        code, out, _ = self.sandboxed("integration", "explorer", "enable", "--dry-run")
        self.assertIn("Would register the Varnek menu of the file managers for files and folders (", out)
        self.assertIn("nautilus", out)
        for component in ("open-with", "explorer", "start-menu", "desktop"):
            code, out, err = self.sandboxed("integration", component, "enable")
            self.assertEqual((code, out, err), (0, component + ": Installed\n", ""))
        self.assertTrue(os.path.exists(os.path.join(sandbox, "data", "nautilus", "scripts", "Varnek", "Open")))
        code, out, _ = self.sandboxed("integration", "status", "--output", "json")
        states = {row["component"]: row["state"] for row in json.loads(out)["integration"]}
        for component in ("autostart", "open-with", "explorer", "explorer/nautilus", "start-menu", "desktop"):
            self.assertEqual(states[component], "registered", component)
        code, _, err = self.sandboxed("integration", "send-to", "enable")
        self.assertEqual(code, 8)
        self.assertIn("no counterpart", err)
        code, out, _ = self.sandboxed("integration", "desktop", "status", "--output", "json")
        self.assertEqual(json.loads(out)["description"], "Installed")
        code, out, _ = self.sandboxed("integration", "remove-all")
        self.assertEqual(code, 11)
        code, out, _ = self.sandboxed("integration", "remove-all", "--dry-run")
        self.assertEqual(out.splitlines()[:3], ["Would remove:", "  autostart      registered",
                                                "  open-with      registered"])
        self.assertTrue(os.path.exists(os.path.join(sandbox, "Desktop", "varnek.desktop")))
        code, out, _ = self.sandboxed("integration", "remove-all", "--yes")
        self.assertEqual(code, 0)
        for name in ("config/autostart/varnek.desktop", "Desktop/varnek.desktop", "data/applications/varnek.desktop",
                     "data/nautilus/scripts/Varnek/Open"):
            self.assertFalse(os.path.exists(os.path.join(sandbox, name)), name)
        # Nothing of the user's home, data or configuration folders was touched.
        self.assertEqual(self.home_files(), before)

    def test_alerts_list_reads_the_alerts_folder(self):
        alerts = os.path.join(self.data, "Alerts")
        os.makedirs(alerts)
        alert = {"kind": "varnek.alert", "schemaVersion": 2, "id": "a0000000000000001", "number": 1,
                 "version": 1, "name": "Errors", "enabled": True, "severity": "error",
                 "condition": {"schemaVersion": 1, "sources": [{"kind": "source", "path": "/var/log/app.log"}],
                               "predicate": {"all": [{"text": "ERROR"}]}},
                 "evaluation": {"mode": "newData"}, "trigger": {"kind": "everyMatch", "intervalMs": 5000},
                 "actions": ["notify"], "detail": "matchingText",
                 "activation": {"base": "scheduled", "schedule": {"timeZone": "local", "windows": [
                     {"days": ["mon", "fri"], "start": "07:00", "end": "18:00"}]}}}
        with open(os.path.join(alerts, "a0000000000000001.vnkalert.json"), "w", encoding="utf-8") as f:
            json.dump(alert, f)
        alert["id"], alert["number"], alert["activation"] = "a0000000000000002", 2, 42
        with open(os.path.join(alerts, "a0000000000000002.vnkalert.json"), "w", encoding="utf-8") as f:
            json.dump(alert, f)
        code, out, err = self.run_varnek("alerts", "list", "--output", "json")
        self.assertEqual(code, 0)
        rows = json.loads(out)["alerts"]
        self.assertEqual([(r["id"], r["name"], r["severity"], r["trigger"], r["evaluated"]) for r in rows],
                         [(1, "Errors", "Error", "every-match", "yes")])
        self.assertEqual(err, "An alert cannot be read: activation: an object expected ("
                         + os.path.join(alerts, "a0000000000000002.vnkalert.json") + ")\n")
        # The text table and CSV: the id, whether it is on, the name and the condition, in that order.
        code, out, _ = self.run_varnek("alerts", "list")
        self.assertEqual(code, 0)
        lines = out.splitlines()
        self.assertEqual(lines[0].split(), ["ID", "ENABLED", "NAME", "CONDITION"])
        self.assertEqual(lines[1].split()[:3], ["1", "true", "Errors"])
        code, out, _ = self.run_varnek("alerts", "list", "--output", "csv")
        self.assertEqual(code, 0)
        rows = list(csv.reader(io.StringIO(out)))
        self.assertEqual(rows[0], ["id", "enabled", "name", "condition"])
        self.assertEqual(rows[1][:3], ["1", "true", "Errors"])
        self.assertEqual(len(rows), 2)
        # diagnostics counts the alerts the list shows, not the old settings rules.
        code, out, _ = self.run_varnek("diagnostics", "--output", "json")
        self.assertEqual((code, json.loads(out)["alertRules"]), (0, 1))

    def test_formats_read_compressed_logs_and_archive_entries_as_the_window_does(self):
        import gzip
        import zipfile
        text = "".join("2024-03-11T08:00:%02dZ INFO  [main] line %d\n" % (i % 60, i) for i in range(60))
        with gzip.open(os.path.join(self.root, "app.log.gz"), "wt") as f:
            f.write(text)
        with zipfile.ZipFile(os.path.join(self.root, "logs.zip"), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("inner/app.log", text)
        for target in ("app.log.gz", "logs.zip::inner/app.log"):
            code, out, err = self.run_varnek("formats", "detect", target, "--output", "json")
            self.assertEqual(code, 0, err)
            facts = json.loads(out)
            self.assertEqual((facts["format"], facts["encoding"], facts["size"]),
                             ("builtin:applog", "UTF-8", len(text)), target)
            code, out, err = self.run_varnek("formats", "resolve", target, "--output", "json")
            self.assertEqual((code, json.loads(out)["format"]), (0, "builtin:applog"), err)
        # The text output keeps every candidate of the list under the first one.
        mixed = ("2024-03-11 08:00:00,123 INFO [main] a.b.C - hello\n"
                 '{"ts":"2024-03-11T08:00:00Z","level":"info","msg":"x"}\n') * 8
        with open(os.path.join(self.root, "mixed.log"), "w", encoding="utf-8") as f:
            f.write(mixed)
        code, out, err = self.run_varnek("formats", "detect", "mixed.log")
        self.assertEqual(code, 0, err)
        lines = out.splitlines()
        first = next(i for i, line in enumerate(lines) if line.startswith("candidates:"))
        column = len(lines[first]) - len(lines[first].split(":", 1)[1].lstrip())
        following = [line for line in lines[first + 1:] if not re.match(r"^[a-zA-Z]+:", line)]
        self.assertTrue(following, out)
        for line in following:
            self.assertEqual(len(line) - len(line.lstrip()), column, out)
        code, _, err = self.run_varnek("formats", "detect", "logs.zip::missing.log")
        self.assertEqual(code, 3)
        self.assertIn("cannot open", err)
        # A gzip log cut short is read up to the cut and said to be damaged, not refused as invalid data.
        whole = gzip.compress(text.encode() * 40)
        with open(os.path.join(self.root, "cut.log.gz"), "wb") as f:
            f.write(whole[:len(whole) // 2])
        code, out, err = self.run_varnek("formats", "detect", "cut.log.gz", "--output", "json")
        self.assertEqual(code, 0, err)
        facts = json.loads(out)
        self.assertEqual(facts["format"], "builtin:applog")
        self.assertLess(facts["size"], len(text) * 40)
        self.assertIn("was read only up to", err)
        self.assertIn("the archive is damaged or truncated", err)
        self.assertNotIn("invalid data", err)
        # Detection decodes a large compressed log only as far as its first sample: the size of that part is
        # not the log's size, so none is printed and the warning says why.
        with gzip.open(os.path.join(self.root, "large.log.gz"), "wt") as f:
            f.write(text * 1000)
        code, out, err = self.run_varnek("formats", "detect", "large.log.gz", "--output", "json")
        self.assertEqual(code, 0, err)
        facts = json.loads(out)
        self.assertEqual(facts["format"], "builtin:applog")
        self.assertNotIn("size", facts)
        self.assertRegex(err, r"^Warning: '.*large\.log\.gz' was read only up to [\d.]+ MB decompressed, as "
                              r"detection reads it: the size of the whole is not known without decompressing "
                              r"all of it\n$")

    def test_a_member_named_with_dot_dot_is_read_from_the_archive_never_from_the_disk(self):
        import zipfile
        member = "2024-03-11T08:00:00Z INFO  [main] inside the archive\n"
        disk = "2024-03-11T08:00:00Z INFO  [main] a file on the disk beside it, longer than the member\n"
        os.makedirs(os.path.join(self.root, "a", "b"))
        with zipfile.ZipFile(os.path.join(self.root, "a", "b", "names.zip"), "w") as z:
            z.writestr("../../x.log", member)
        # Where the reference leads when it is taken for one path: beside the archive or two folders up.
        for folder in (self.root, os.path.join(self.root, "a"), os.path.join(self.root, "a", "b")):
            with open(os.path.join(folder, "x.log"), "w") as f:
                f.write(disk)
        for reference in ("names.zip::../../x.log", os.path.join(self.root, "a", "b", "names.zip::../../x.log")):
            code, out, err = self.run_varnek("formats", "detect", reference, "--output", "json",
                                             cwd=os.path.join(self.root, "a", "b"))
            self.assertEqual(code, 0, err)
            facts = json.loads(out)
            self.assertEqual((facts["file"], facts["size"]),
                             (os.path.join(self.root, "a", "b", "names.zip::../../x.log"), len(member)), reference)

    def test_format_commands_leave_custom_formats_out_under_safe_mode(self):
        formats = os.path.join(self.data, "Formats")
        os.makedirs(formats)
        with open(os.path.join(formats, "myfmt.vnkformat.json"), "w", encoding="utf-8") as f:
            f.write('{"schemaVersion": 1, "id": "myfmt", "name": "My format", "framing": {"kind": "line"},'
                    ' "fileMatch": {"names": ["app.log"]}}')
        with open(os.path.join(self.root, "app.log"), "w", encoding="utf-8") as f:
            f.write("plain words\nmore words\n")
        os.makedirs(os.path.join(self.root, "logs"))
        with open(os.path.join(self.root, "logs", ".varnek"), "w", encoding="utf-8") as f:
            f.write('{"schemaVersion": 1, "rules": [{"match": "a.log", "format": "custom:myfmt"}]}')
        for args, custom in ((("formats", "detect", "app.log"), "custom:myfmt"),
                             (("formats", "resolve", "app.log"), "custom:myfmt")):
            code, out, err = self.run_varnek(*args, "--output", "json")
            self.assertEqual((code, json.loads(out)["format"]), (0, custom), err)
            code, out, err = self.run_varnek(*args, "--safe-mode", "--output", "json")
            self.assertEqual(code, 0, err)
            self.assertNotIn("custom", json.loads(out)["format"])
        code, out, err = self.run_varnek("config", "validate", "logs")
        self.assertEqual((code, err), (0, ""))
        code, out, err = self.run_varnek("config", "validate", "logs", "--safe-mode")
        self.assertEqual(code, 0, err)
        self.assertTrue(out.startswith("OK: "), out)
        self.assertEqual(err, "Warning: rule 1: custom:myfmt is not installed or not enabled here\n")

    def test_an_mcp_relay_in_safe_mode_leaves_node_id_unmade(self):
        os.makedirs(self.data)
        node_id = os.path.join(self.data, "node.id")
        ping = b'{"jsonrpc":"2.0","id":1,"method":"ping"}\n'
        for safe, kept in (((), True), (("--safe-mode",), False)):
            if os.path.exists(node_id):
                os.remove(node_id)
            done = subprocess.run([VARNEK, "mcp", "--stdio", *safe], env=self.env, cwd=self.root, input=ping,
                                  capture_output=True, timeout=60)
            self.assertEqual((done.returncode, done.stdout), (0, b'{"jsonrpc":"2.0","id":1,"result":{}}\n'),
                             done.stderr)
            self.assertEqual(os.path.exists(node_id), kept, safe)
        code, out, err = self.run_varnek("help", "mcp")
        self.assertIn("--safe-mode", out)

    def test_every_command_gives_each_output_form_it_accepts(self):
        with open(os.path.join(self.root, "app.log"), "w", encoding="utf-8") as f:
            f.write("2024-03-11T08:00:00Z INFO  [main] hello\n2024-03-11T08:00:01Z ERROR [main] boom\n")
        os.makedirs(os.path.join(self.root, "logs"))
        with open(os.path.join(self.root, "logs", ".varnek"), "w", encoding="utf-8") as f:
            f.write('{"schemaVersion": 1, "defaults": {"format": "builtin:applog"}, "rules": []}')
        # Every available headless command that takes --output, with arguments that answer here.
        commands = [("monitor", "list"), ("alerts", "list"), ("recent", "files"), ("recent", "folders"),
                    ("favorites", "list"), ("settings", "list"), ("settings", "get", "appearance.theme"),
                    ("startup", "status"), ("integration", "status"), ("formats", "list"),
                    ("formats", "detect", "app.log"), ("formats", "resolve", "app.log"),
                    ("formats", "custom", "list"), ("config", "validate", "logs"), ("portable", "status"),
                    ("knowledge", "list"), ("knowledge", "list", "--query", "archives"), ("knowledge", "verify"),
                    ("knowledge", "get", "concepts/archives"), ("diagnostics",), ("version",),
                    ("eventlog", "list")]
        for command in commands:
            for form in ("json", "jsonl", "csv"):
                code, out, err = self.run_varnek(*command, "--output", form)
                where = " ".join(command) + " --output " + form + ": " + err + out[:200]
                self.assertEqual(code, 0, where)
                try:
                    if form == "json":
                        self.assertIsInstance(json.loads(out), (dict, list), where)
                    elif form == "jsonl":
                        for line in out.splitlines():
                            self.assertIsInstance(json.loads(line), dict, where)
                except json.JSONDecodeError as error:
                    self.fail(where + " -> " + str(error))
                if form == "csv" and out:
                    rows = list(csv.reader(io.StringIO(out)))
                    self.assertGreaterEqual(len(rows), 2, where)
                    self.assertEqual({len(row) for row in rows}, {len(rows[0])}, where)

    def command_names(self):
        """Every row of the command table, as the help texts list them: a command added later joins."""
        _, general, _ = self.run_varnek("help", "--all")
        words = re.findall(r"^  ([a-z][a-z-]*)  ", general.split("\nCommon options:")[0], re.M)
        self.assertIn("export", words)
        names = []
        for word in words:
            _, text, _ = self.run_varnek("help", word, "--all")
            listed = text.split("\nCommands:\n", 1)[1].split("\n\n", 1)[0] if "\nCommands:\n" in text else ""
            rows = re.findall(r"^  varnek ((?:[a-z][a-z-]*)(?: [a-z][a-z-]*)*)", listed, re.M)
            names.extend(rows or [word])
        self.assertIn("workspace list", names)
        self.assertIn("terminal list", names)
        return sorted(set(names))

    def test_every_command_answers_output_json_with_json(self):
        exit_codes = {}
        _, table, _ = self.run_varnek("help", "exit-codes")
        for number, name in re.findall(r"^\s+(\d+)\s+(\S+)", table, re.M):
            exit_codes[int(number)] = name
        # No positional arguments: what needs them refuses, what needs a window refuses without one, and
        # what runs here answers; in every case stdout holds one JSON object.
        for name in self.command_names() + ["help", "nosuchcmd"]:
            code, out, err = self.run_varnek(*name.split(), "--output", "json")
            where = name + ": exit %d, stderr %r, stdout %r" % (code, err, out[:300])
            try:
                answer = json.loads(out)
            except json.JSONDecodeError as error:
                self.fail(where + " -> " + str(error))
            self.assertIsInstance(answer, dict, where)
            if code == 0:
                self.assertNotIn("error", answer, where)
            else:
                self.assertEqual(answer.get("schemaVersion"), 1, where)
                self.assertEqual(answer["error"]["code"], exit_codes[code], where)
                self.assertIn("Error: " + answer["error"]["message"] + "\n", err, where)
        # Refusals name the mistake: help takes no output format, an unknown word is an unknown command,
        # and a command not available yet says so in JSON whatever took its --output.
        cases = [(["help", "--output", "json"], 2, "unknown option '--output' for 'help'"),
                 (["nosuchcmd", "--output", "json"], 2,
                  "unknown command 'nosuchcmd' (\"varnek help\" lists the commands; to open a file with this "
                  "name: varnek open nosuchcmd)"),
                 (["setings", "--output=json"], 2,
                  "unknown command 'setings' - did you mean 'settings'? (to open a file with this name: "
                  "varnek open setings)"),
                 (["export", "x", "--output", "json"], 9, "'export' is planned but not available in this version"),
                 (["workspace", "list", "--output", "json"], 9,
                  "'workspace list' is reserved for a future version of Varnek"),
                 (["terminal", "list", "--output", "jsonl"], 9,
                  "'terminal list' is reserved for a future version of Varnek")]
        for args, expected_code, message in cases:
            code, out, err = self.run_varnek(*args)
            self.assertEqual((code, json.loads(out)["error"]["message"]), (expected_code, message), args)
        # A file of that name is opened, so its option is the mistake again.
        with open(os.path.join(self.root, "nosuchcmd"), "w", encoding="utf-8") as f:
            f.write("x\n")
        code, out, err = self.run_varnek("nosuchcmd", "--output", "json")
        self.assertEqual((code, json.loads(out)["error"]["message"]), (2, "unknown option '--output' for 'open'"))
        # Text output stays text only.
        code, out, err = self.run_varnek("workspace", "list")
        self.assertEqual((code, out), (9, ""))

    def test_formats_detect_says_binary_content_is_binary(self):
        import random
        generator = random.Random(90)
        samples = {"random.bin": bytes(generator.getrandbits(8) for _ in range(200000)),
                   "zeros.bin": bytes(300000),
                   # UTF-16 text is full of NUL bytes and is text all the same.
                   "wide.log": "2024-03-11T08:00:00Z INFO  [main] hello\n".encode("utf-16-le") * 200,
                   "plain.log": b"2024-03-11T08:00:00Z INFO  [main] hello\n" * 200}
        for name, data in samples.items():
            with open(os.path.join(self.root, name), "wb") as f:
                f.write(data)
            code, out, err = self.run_varnek("formats", "detect", name, "--output", "json")
            self.assertEqual(code, 0, err)
            facts = json.loads(out)
            binary = name.endswith(".bin")
            self.assertIs(facts["binary"], binary, name)
            self.assertEqual(facts["formatName"] == "Binary (not text)", binary, (name, facts["formatName"]))
            if binary:
                self.assertTrue(facts["evidence"].startswith("binary content"), facts["evidence"])
        code, out, _ = self.run_varnek("formats", "detect", "zeros.bin")
        self.assertIn("\nbinary:            true\n", out)

    def test_a_profile_is_read_checked_installed_copied_and_claims_its_files(self):
        def write(name, text, bom=False):
            path = os.path.join(self.root, name)
            with open(path, "wb") as f:
                f.write((b"\xef\xbb\xbf" if bom else b"") + text.encode("utf-8"))
            return path

        def findings(path):
            code, out, err = self.run_varnek("formats", "custom", "validate", path, "--output", "json")
            return code, [(d["severity"], d["location"], d["message"]) for d in json.loads(out)["diagnostics"]]

        profile = {"schemaVersion": 1, "id": "billing", "name": "Billing service log", "colour": "red",
                   "fileMatch": {"content": "^BILL ", "minLines": 100},
                   "framing": {"kind": "line"},
                   "envelope": {"pattern": "^BILL (?<level>[A-Z]+) (?<message>.*)$"},
                   "fields": [{"id": "level", "group": "level", "role": "severity"},
                              {"id": "message", "group": "message", "role": "message"}]}
        good = write("billing.vnkformat.json", json.dumps(profile), bom=True)
        # The byte order mark is skipped; an unknown member is a warning at its path, and 100 lines read as 64.
        code, found = findings(good)
        self.assertEqual((code, found), (0, [("warning", "colour", 'Unknown setting "colour" - ignored')]))

        newer = write("newer.vnkformat.json", json.dumps(dict(profile, schemaVersion=2, fields=7)))
        code, found = findings(newer)
        self.assertEqual(code, 5)
        self.assertEqual(found, [("error", "schemaVersion",
                                  "Made by a newer Varnek (schema 2; this version reads up to 1)")])

        broken = dict(profile, envelope="(?<=a)b", framing={"kind": "line", "delimiter": ";;"})
        del broken["colour"]
        code, found = findings(write("broken.vnkformat.json", json.dumps(broken)))
        self.assertEqual(code, 5)
        self.assertIn(("error", "framing.delimiter",
                       'The delimiter ";;" is more than one character: V1 delimiters are one character'), found)
        self.assertIn(("error", "envelope.pattern", "look-behind (?<= / (?<! is not supported at position 1"),
                      found)

        # Installed twice: the second time as a copy with a free id and a marked name.
        code, out, err = self.run_varnek("formats", "custom", "import", good, "--output", "json")
        self.assertEqual((code, json.loads(out)["id"]), (0, "billing"), err)
        code, out, err = self.run_varnek("formats", "custom", "import", good, "--copy", "--output", "json")
        self.assertEqual(code, 0, err)
        self.assertEqual((json.loads(out)["id"], json.loads(out)["copied"]), ("billing-copy", True))
        code, out, err = self.run_varnek("formats", "custom", "list", "--output", "json")
        listed = {f["id"]: f["name"] for f in json.loads(out)["customFormats"]}
        self.assertEqual(listed, {"billing": "Billing service log", "billing-copy": "Billing service log (copy)"})
        # The store writes the normalised profile: the unknown member is gone, the clamped count stays.
        with open(os.path.join(self.data, "Formats", "billing.vnkformat.json"), encoding="utf-8") as f:
            written = json.load(f)
        self.assertNotIn("colour", written)
        self.assertEqual(written["fileMatch"], {"content": "^BILL ", "minLines": 64})

        # A profile without name rules claims a file by its content where the detector finds nothing.
        log = write("charges.txt", "".join("BILL %s charge %d\n" % (("INFO", "ERROR")[i % 2], i) for i in range(70)))
        code, out, err = self.run_varnek("formats", "detect", log, "--output", "json")
        self.assertEqual(code, 0, err)
        self.assertIn(json.loads(out)["format"], ("custom:billing", "custom:billing-copy"))
        code, out, err = self.run_varnek("formats", "custom", "remove", "billing-copy", "--yes")
        self.assertEqual((code, out), (0, "Removed custom format 'billing-copy'\n"), err)
        code, out, err = self.run_varnek("formats", "detect", log, "--output", "json")
        self.assertEqual((code, json.loads(out)["format"]), (0, "custom:billing"), err)

    def test_open_with_a_custom_format_that_does_not_exist_is_refused(self):
        with open(os.path.join(self.root, "a.log"), "w", encoding="utf-8") as f:
            f.write("one\n")
        code, out, err = self.run_varnek("open", "a.log", "--format", "custom:nosuch")
        self.assertEqual((code, out), (2, ""))
        self.assertIn("the custom format 'nosuch' does not exist", err)


    def test_the_pattern_format_without_a_usable_pattern_is_warned_about_once(self):
        with open(os.path.join(self.root, "a.log"), "w", encoding="utf-8") as f:
            f.write("INFO up\n")
        os.makedirs(self.data)
        settings = os.path.join(self.data, "settings.ini")
        # Without a desktop the start refuses in the end; the warning comes first and changes nothing else.
        plain = self.run_varnek("open", "a.log")
        for pattern, warning in (("", "No custom pattern configured (settings: format.customPattern)"),
                                 ("(?<level[A-Z]+", "Unterminated group name"),
                                 ("(?<=x)(?<level>[A-Z]+)", "Invalid custom pattern"),
                                 ("(?<level>[A-Z]+) (?<msg>.*)", None)):
            with open(settings, "w", encoding="utf-8") as f:
                f.write("format.customPattern=%s\n" % pattern)
            code, out, err = self.run_varnek("open", "a.log", "--format", "pattern")
            self.assertEqual((code, out), plain[:2], pattern)
            self.assertEqual(err.replace("Warning: %s\n" % warning, "", 1) if warning else err, plain[2], pattern)
            code, out, err = self.run_varnek("monitor", "add", "a.log", "--format", "pattern")
            self.assertEqual(code, 0, err)
            self.assertEqual(err, "Warning: %s\n" % warning if warning else "", pattern)
        # Another format reads no pattern: nothing to say.
        with open(settings, "w", encoding="utf-8") as f:
            f.write("format.customPattern=\n")
        code, out, err = self.run_varnek("monitor", "add", "a.log", "--format", "csv")
        self.assertEqual((code, err), (0, ""))

if __name__ == "__main__":
    VARNEK = os.path.abspath(sys.argv.pop(1))
    unittest.main()
