#!/usr/bin/env python3
"""The command-line executable without the window toolkit, and its hand-over to the window executable.

`varnek` must not load Qt: its libraries take longer to load than a small command takes to run. The
window starts as varnek-window (beside varnek in a build, in ../libexec/varnek when installed) in the
same process. `varnek` itself is a front that answers the query of a saved event log with only the C and
C++ runtimes loaded and becomes the full command-line program, varnek-commands, for everything else.

Usage: varnek_launcher_test.py PATH_TO_VARNEK. Every run gets its own home, data and runtime folders."""

import json
import os
import select
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

import varnek_cli_test

VARNEK = None
QT_LIBRARY = "libQt6"
# What the saved-log reader may map at its start: the allocator and the C and C++ runtimes (the sanitizers'
# of a sanitizer build); it loads libevtx itself once it runs. Each library more costs every saved log it
# opens start-up time.
READER_LIBRARIES = ("linux-vdso", "ld-linux", "libmimalloc", "libc", "libm", "libstdc++", "libgcc_s",
                    "libpthread", "libdl", "librt", "libasan", "libubsan")
# The most a log may hold for the front to read it in its own process.
READ_IN_FRONT_MOST_BYTES = 128 << 10
# What the front may map: the C and C++ runtimes (the sanitizers' of a sanitizer build). The full
# program's libraries (ICU, OpenSSL, libsystemd, libarchive, ...) cost several times a saved log's query.
FRONT_LIBRARIES = ("linux-vdso", "ld-linux", "libc", "libm", "libstdc++", "libgcc_s", "libpthread", "libdl",
                   "librt", "libasan", "libubsan")
SAVED_LOGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "fixtures",
                          "evtx")
INITIALIZE = {"jsonrpc": "2.0", "id": 1, "method": "initialize",
              "params": {"protocolVersion": "2025-06-18", "capabilities": {},
                         "clientInfo": {"name": "launcher-test", "version": "1"}}}


def loaded_libraries(executable, env):
    """Every shared library the dynamic loader maps for `executable`, dependencies of dependencies too."""
    done = subprocess.run([executable], env={**env, "LD_TRACE_LOADED_OBJECTS": "1"}, capture_output=True,
                          text=True, timeout=60)
    return done.stdout


def unexpected_libraries(listing, allowed):
    names = [line.split()[0] for line in listing.splitlines() if line.strip()]
    return [name for name in names if os.path.basename(name).split(".so")[0].split("-x86")[0] not in allowed]


def said(done):
    """The exit code, standard output and what the program itself said on standard error: a sanitizer's
    report of a reader that a hostile log crashed names process ids that differ from run to run."""
    code, out, err = done
    return code, out, [line for line in err.splitlines() if line.startswith(("Warning: ", "Error: "))]


def log_with_pairs(folder, value, pairs):
    """A copy of new-user-security.evtx in `folder` whose string value `value` begins with `pairs` (characters
    outside the Basic Multilingual Plane, one surrogate pair each) in place of as many letters; its chunk's
    checksums, which libevtx checks, made anew."""
    with open(os.path.join(SAVED_LOGS, "new-user-security.evtx"), "rb") as f:
        data = bytearray(f.read())
    old = value.encode("utf-16-le")
    new = pairs.encode("utf-16-le")
    assert data.count(old) == 1 and len(new) <= len(old)
    at = data.find(old)
    data[at:at + len(new)] = new
    # The file header (4 KB) is followed by the chunk, whose header holds the CRC-32 of its records (up to
    # its free space) at 52 and its own, over its first 120 bytes and 128 to 512, at 124.
    chunk = 4096
    free = struct.unpack_from("<I", data, chunk + 48)[0]
    struct.pack_into("<I", data, chunk + 52, zlib.crc32(data[chunk + 512:chunk + free]))
    struct.pack_into("<I", data, chunk + 124, zlib.crc32(data[chunk:chunk + 120] + data[chunk + 128:chunk + 512]))
    path = os.path.join(folder, "pairs.evtx")
    with open(path, "wb") as f:
        f.write(data)
    return path, pairs + value[len(new) // 2:]


class Launcher(unittest.TestCase):
    # The private folders and the session without a desktop of the command-line tests.
    setUp = varnek_cli_test.VarnekCli.setUp
    tearDown = varnek_cli_test.VarnekCli.tearDown

    def run_program(self, program, *args):
        done = subprocess.run([program, *args], env=self.env, cwd=self.root, capture_output=True, text=True,
                              timeout=60)
        return done.returncode, done.stdout, done.stderr

    def test_command_line_executable_maps_no_qt(self):
        window = os.path.join(os.path.dirname(VARNEK), "varnek-window")
        # The check sees Qt where it is: the window executable loads it.
        self.assertIn(QT_LIBRARY, loaded_libraries(window, self.env))
        libraries = loaded_libraries(VARNEK, self.env)
        self.assertIn("libc.so", libraries)
        self.assertNotIn(QT_LIBRARY, libraries)

        # A running relay, from inside: nothing maps Qt later either.
        relay = subprocess.Popen([VARNEK, "mcp", "--stdio"], env=self.env, cwd=self.root, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            relay.stdin.write((json.dumps(INITIALIZE) + "\n").encode())
            relay.stdin.flush()
            ready, _, _ = select.select([relay.stdout], [], [], 60)
            self.assertTrue(ready, "the relay did not answer initialize")
            answer = json.loads(relay.stdout.readline())
            self.assertEqual(answer["result"]["serverInfo"]["name"], "varnek")
            with open(f"/proc/{relay.pid}/maps", encoding="utf-8") as maps:
                mapped = maps.read()
            self.assertIn("libc.so", mapped)
            self.assertNotIn(QT_LIBRARY, mapped)
            # The full program it became keeps the name it was started by, for ps and the process tools.
            with open(f"/proc/{relay.pid}/comm", encoding="utf-8") as comm:
                self.assertEqual(comm.read().strip(), "varnek")
        finally:
            relay.stdin.close()
            relay.wait(timeout=60)
            relay.stdout.close()

    def test_window_start_is_the_window_executables(self):
        log = os.path.join(self.root, "app.log")
        with open(log, "w", encoding="utf-8") as f:
            f.write("one line\n")
        # The refusal is the window role's own: the hand-over reached it with the arguments as given.
        code, out, err = self.run_program(VARNEK, "--forensic", log)
        self.assertEqual((code, out), (5, ""))
        self.assertIn("the Varnek window needs a desktop session", err)

        # Alone in a folder with the full program the command line still works; a window start says what
        # is missing.
        alone = os.path.join(self.root, "alone")
        os.makedirs(alone)
        for name in ("varnek", "varnek-commands"):
            try:
                os.link(os.path.join(os.path.dirname(VARNEK), name), os.path.join(alone, name))
            except OSError:
                shutil.copy2(os.path.join(os.path.dirname(VARNEK), name), os.path.join(alone, name))
        copy = os.path.join(alone, "varnek")
        code, out, _ = self.run_program(copy, "version")
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Varnek "))
        code, out, err = self.run_program(copy, log)
        self.assertEqual((code, out), (5, ""))
        self.assertIn("varnek-window is neither beside " + copy, err)

    def test_saved_log_reader_maps_only_what_reading_needs(self):
        reader = os.path.join(os.path.dirname(VARNEK), "varnek-evtx-reader")
        self.assertEqual(unexpected_libraries(loaded_libraries(reader, self.env), READER_LIBRARIES), [])

    def test_front_maps_only_the_runtimes_and_answers_a_saved_log_itself(self):
        # A sanitizer's instrumentation keeps every global of a linked object, and what those name: only an
        # uninstrumented build drops what the front never calls.
        with open(VARNEK, "rb") as f:
            instrumented = any(name in f.read() for name in (b"__asan_init", b"__tsan_init"))
        if not instrumented:
            self.assertEqual(unexpected_libraries(loaded_libraries(VARNEK, self.env), FRONT_LIBRARIES), [])
        commands = os.path.join(os.path.dirname(VARNEK), "varnek-commands")
        self.assertIn("libicuuc", loaded_libraries(commands, self.env))
        if not os.path.isdir(SAVED_LOGS):
            self.skipTest("the shared saved logs are not beside the clone")
        # Without the full program beside it, the front still answers: the answer is its own.
        alone = os.path.join(self.root, "front")
        os.makedirs(alone)
        for name in ("varnek", "varnek-evtx-reader"):
            shutil.copy2(os.path.join(os.path.dirname(VARNEK), name), os.path.join(alone, name))
        front = os.path.join(alone, "varnek")
        logs = [os.path.join(SAVED_LOGS, name) for name in sorted(os.listdir(SAVED_LOGS)) if name.endswith(".evtx")]
        self.assertGreater(len(logs), 2)
        # The forms the front answers, options before or after the log, each as the full program answers.
        forms = [(), ("--all-history",), ("--last", "3"), ("--xml",), ("--output", "jsonl"),
                 ("--output", "csv", "--last", "2"), ("--all-history", "--xml", "--output", "json")]
        for log in logs + [os.path.join(SAVED_LOGS, "hostile", "template-values.evtx")]:
            for form in forms:
                with self.subTest(log=os.path.basename(log), form=form):
                    full = said(self.run_program(commands, "eventlog", "query", log, *form))
                    answer = said(self.run_program(front, "eventlog", "query", *form, log))
                    if full[0] in (0, 1):
                        self.assertEqual(answer, full)
                    else:  # a reader that the log crashed under a sanitizer: the failure is handed over
                        self.assertEqual(answer[:2], (5, ""))
                        self.assertIn("varnek-commands is neither beside", answer[2][0])
        # A small log is read in the front's own process: a front alone answers it. A larger one needs the
        # reader beside it, and without one the front hands the query over.
        only = os.path.join(self.root, "only-front")
        os.makedirs(only)
        shutil.copy2(VARNEK, os.path.join(only, "varnek"))
        lone = os.path.join(only, "varnek")
        sizes = {log: os.path.getsize(log) for log in logs}
        small = [log for log in logs if sizes[log] <= READ_IN_FRONT_MOST_BYTES]
        large = [log for log in logs if sizes[log] > READ_IN_FRONT_MOST_BYTES]
        self.assertTrue(small and large)
        for log in small:
            with self.subTest(alone=os.path.basename(log)):
                full = said(self.run_program(commands, "eventlog", "query", log))
                if full[0] in (0, 1):
                    self.assertEqual(said(self.run_program(lone, "eventlog", "query", log)), full)
        code, out, err = self.run_program(lone, "eventlog", "query", large[0])
        self.assertEqual((code, out), (5, ""))
        self.assertIn("varnek-commands is neither beside " + lone, err)

        # A failure, and every other command line, are the full program's, which says what is missing. A
        # pipe is not read first: its bytes would be gone for the full program.
        pipe = os.path.join(self.root, "pipe.evtx")
        os.mkfifo(pipe)
        for args in (("eventlog", "query", os.path.join(self.root, "missing.evtx")), ("eventlog", "query", pipe),
                     ("version",),
                     ("eventlog", "query", "--level", "error", logs[0]),
                     ("eventlog", "query", logs[0], "--last", "0"),
                     ("eventlog", "query", logs[0], "--last", "5", "--all-history"),
                     ("eventlog", "query", logs[0], "--xml", "--xml"),
                     ("eventlog", "query", logs[0], "--output", "JSON"),
                     ("eventlog", "query", logs[0], logs[0])):
            with self.subTest(args=args):
                code, out, err = self.run_program(front, *args)
                self.assertEqual((code, out), (5, ""))
                self.assertIn("varnek-commands is neither beside " + front, err)

    def use_stand_in_library(self, source):
        """The programs of this test load a libevtx.so.1 built from the C `source`; skipped without a compiler or
        the shared saved logs."""
        compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
        if compiler is None:
            self.skipTest("no C compiler to make a stand-in library")
        if not os.path.isdir(SAVED_LOGS):
            self.skipTest("the shared saved logs are not beside the clone")
        folder = os.path.join(self.root, "lib")
        os.makedirs(folder)
        with open(os.path.join(folder, "stand-in.c"), "w", encoding="utf-8") as f:
            f.write(source)
        subprocess.run([compiler, "-shared", "-fPIC", "-o", os.path.join(folder, "libevtx.so.1"),
                        os.path.join(folder, "stand-in.c")], check=True, timeout=120)
        self.env["LD_LIBRARY_PATH"] = folder

    def test_a_reader_without_its_library_says_so(self):
        """libevtx is loaded by the reader: a system without a usable one gets that said, not a damaged log.
        The front reads a small log with its own linked copy, which needs nothing of the system's."""
        if not os.path.isdir(SAVED_LOGS):
            self.skipTest("the shared saved logs are not beside the clone")
        small = os.path.join(SAVED_LOGS, "Application_no_crc32.evtx")
        self.assertLessEqual(os.path.getsize(small), READ_IN_FRONT_MOST_BYTES)
        answer = self.run_program(VARNEK, "eventlog", "query", small)
        self.assertEqual(answer[0], 0, answer[2])
        self.use_stand_in_library("int libevtx_get_version_stand_in(void) { return 0; }\n")
        self.assertEqual(self.run_program(VARNEK, "eventlog", "query", small), answer)
        # The full program's reader, for a small log and for a large one (which the front hands over).
        commands = os.path.join(os.path.dirname(VARNEK), "varnek-commands")
        for program, name in ((commands, "Application_no_crc32.evtx"), (VARNEK, "sysmon.evtx")):
            with self.subTest(log=name):
                code, out, err = self.run_program(program, "eventlog", "query", os.path.join(SAVED_LOGS, name))
                self.assertNotEqual(code, 0)
                self.assertEqual(out, "")
                self.assertIn("the event log could not be read: libevtx.so.1, the library that reads saved event "
                              "logs, is not installed or cannot be used", err)
                self.assertNotIn("damaged", err)

    def test_a_library_crash_is_the_readers_alone(self):
        """Where the system's library crashes, the full program's reader crashes and says so; the front reads a
        small log with its own linked copy and answers as it does beside a sound library. (A crash of that
        copy hands the command over to the full program: tests/cli/front.)"""
        # Opens any file as a log of one record, and crashes on reading it.
        calls = ["check_file_signature", "error_free", "file_open", "file_close", "file_free", "record_free",
                 "record_get_identifier", "record_get_utf16_xml_string_size", "record_get_utf16_xml_string"]
        self.use_stand_in_library(
            "static int handle;\n"
            "int libevtx_file_initialize(void **file, void *error) { *file = &handle; return 1; }\n"
            "int libevtx_file_get_number_of_records(void *file, int *count, void *error) { *count = 1; return 1; }\n"
            "int libevtx_file_get_record_by_index(void *file, int index, void **record, void *error) "
            "{ *(volatile int *)0 = 1; return -1; }\n" +
            "".join(f"int libevtx_{call}() {{ return 1; }}\n" for call in calls))
        commands = os.path.join(os.path.dirname(VARNEK), "varnek-commands")
        log = os.path.join(SAVED_LOGS, "Security_short_selected.evtx")
        self.assertLessEqual(os.path.getsize(log), READ_IN_FRONT_MOST_BYTES)
        full = said(self.run_program(commands, "eventlog", "query", log))
        self.assertNotIn(full[0], (0, 1))
        self.assertEqual(full[1], "")
        self.assertTrue(full[2], "the full program said nothing of the reader's crash")
        del self.env["LD_LIBRARY_PATH"]
        sound = self.run_program(VARNEK, "eventlog", "query", log)
        self.assertEqual(sound[0], 0, sound[2])
        self.env["LD_LIBRARY_PATH"] = os.path.join(self.root, "lib")
        self.assertEqual(self.run_program(VARNEK, "eventlog", "query", log), sound)

    def test_a_record_larger_than_the_first_room_is_read_whole(self):
        """A record's XML longer than the room kept for records is made again at its size, and the room grows
        for the next one: both records come out whole. The reader process reads with the system's library,
        which a stand-in replaces here; the front reads with its own copy, through the same code."""
        # Any file opens as a log of two records, each an event whose text is 40,000 characters long.
        self.use_stand_in_library(
            "#include <stddef.h>\n#include <stdint.h>\n#include <string.h>\n"
            "static int handle;\nstatic int records[2];\n"
            "static const char *head = \"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'>"
            "<System><Provider Name='Big'/><EventID>7</EventID><Level>4</Level>"
            "<TimeCreated SystemTime='2024-01-01T00:00:00.000000000Z'/><EventRecordID>%d</EventRecordID>"
            "<Channel>Test</Channel><Computer>host</Computer></System><EventData><Data Name='Text'>\";\n"
            "static const char *tail = \"</Data></EventData></Event>\";\n"
            "enum { kText = 40000 };\n"
            "static size_t need(void) { return strlen(head) + kText + strlen(tail) + 1; }\n"
            "int libevtx_file_initialize(void **file, void *error) { *file = &handle; return 1; }\n"
            "int libevtx_file_get_number_of_records(void *file, int *count, void *error) { *count = 2; return 1; }\n"
            "int libevtx_file_get_record_by_index(void *file, int index, void **record, void *error) "
            "{ *record = &records[index]; return 1; }\n"
            "int libevtx_record_get_identifier(void *record, uint64_t *id, void *error) "
            "{ *id = (uint64_t)((int *)record - records) + 1; return 1; }\n"
            "int libevtx_record_get_utf16_xml_string_size(void *record, size_t *size, void *error) "
            "{ *size = need(); return 1; }\n"
            "int libevtx_record_get_utf16_xml_string(void *record, uint16_t *out, size_t size, void *error) {\n"
            "  if (size < need()) return -1;\n"
            "  size_t n = 0; const char *p;\n"
            "  for (p = head; *p; ++p) {\n"
            "    if (p[0] == '%' && p[1] == 'd') { out[n++] = (uint16_t)('1' + ((int *)record - records)); ++p; }\n"
            "    else out[n++] = (uint16_t)*p;\n"
            "  }\n"
            "  for (int i = 0; i < kText; ++i) out[n++] = (uint16_t)('a' + i % 26);\n"
            "  for (p = tail; *p; ++p) out[n++] = (uint16_t)*p;\n"
            "  out[n] = 0; return 1;\n"
            "}\n"
            "int libevtx_check_file_signature() { return 1; }\n"
            "int libevtx_error_free() { return 1; }\n"
            "int libevtx_file_open() { return 1; }\n"
            "int libevtx_file_close() { return 1; }\n"
            "int libevtx_file_free() { return 1; }\n"
            "int libevtx_record_free() { return 1; }\n")
        text = "".join(chr(ord("a") + i % 26) for i in range(40000))
        commands = os.path.join(os.path.dirname(VARNEK), "varnek-commands")
        log = os.path.join(SAVED_LOGS, "Security_short_selected.evtx")
        self.assertLessEqual(os.path.getsize(log), READ_IN_FRONT_MOST_BYTES)
        code, out, err = self.run_program(commands, "eventlog", "query", log, "--all-history", "--xml")
        self.assertEqual(code, 0, err)
        self.assertEqual(out.count(text), 2, out[:400])
        self.assertIn("<EventRecordID>1</EventRecordID>", out)
        self.assertIn("<EventRecordID>2</EventRecordID>", out)

    def test_characters_beyond_the_basic_plane_read_alike_on_every_road(self):
        """The libuna inside libevtx decodes a surrogate pair 0x3FF short (U+1F600 became U+1F201, U+10000 the
        single unit U+FC01): each program that reads saved logs decodes pairs itself. A value that begins with
        such characters reads as written through the full program's reader process, through the full program
        alone (itself in the reader role) and through the front's linked copy, in the table as in the XML."""
        if not os.path.isdir(SAVED_LOGS):
            self.skipTest("the shared saved logs are not beside the clone")
        log, expected = log_with_pairs(self.root, "Administrators", "\U0001F600\U00010000\U0010FFFF")
        self.assertLessEqual(os.path.getsize(log), READ_IN_FRONT_MOST_BYTES)
        built = os.path.dirname(VARNEK)
        roads = {"reader": os.path.join(built, "varnek-commands")}
        for road, name in (("full program alone", "varnek-commands"), ("front alone", "varnek")):
            folder = os.path.join(self.root, road.replace(" ", "-"))
            os.makedirs(folder)
            try:
                os.link(os.path.join(built, name), os.path.join(folder, name))
            except OSError:
                shutil.copy2(os.path.join(built, name), os.path.join(folder, name))
            roads[road] = os.path.join(folder, name)

        def answer(program, *form):
            done = subprocess.run([program, "eventlog", "query", log, "--all-history", *form], env=self.env,
                                  cwd=self.root, capture_output=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            return done.stdout.decode("utf-8")

        forms = {"table": (), "xml": ("--xml",), "jsonl": ("--output", "jsonl")}
        answers = {road: {form: answer(program, *args) for form, args in forms.items()}
                   for road, program in roads.items()}
        for road, said_here in answers.items():
            with self.subTest(road=road):
                self.assertIn(f'<Data Name="TargetUserName">{expected}</Data>', said_here["xml"])
                events = [json.loads(line) for line in said_here["jsonl"].splitlines()]
                messages = [e["message"] for e in events if e["recordId"] == 116]
                self.assertEqual(len(messages), 1)
                self.assertIn(f"TargetUserName: {expected};", messages[0])
                rows = [line for line in said_here["table"].splitlines() if f"TargetUserName: {expected};" in line]
                self.assertEqual(len(rows), 1, said_here["table"])
                self.assertEqual(answers[road], answers["reader"])

    def test_window_executable_is_not_a_command(self):
        window = os.path.join(os.path.dirname(VARNEK), "varnek-window")
        code, _, err = self.run_program(window, "version")
        self.assertEqual(code, 2)
        self.assertIn("started by varnek", err)


if __name__ == "__main__":
    VARNEK = os.path.abspath(sys.argv.pop(1))
    unittest.main()
