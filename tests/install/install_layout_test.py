#!/usr/bin/env python3
"""Installs the build into a staging folder, as `cmake --install` and the Debian package do, and checks
the FHS layout the installed program relies on: only executables in bin/, the private executables (the
full command-line program, the window and the saved-log reader) in libexec/varnek where bin/varnek finds
them, the Help pages in
share/varnek/help (where the window looks from ../share/varnek/help beside bin/varnek), the desktop's
menu entry in share/applications naming an executable and an icon that are installed.

Usage: install_layout_test.py CMAKE BUILD_DIR STAGE_DIR SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys


def main():
    cmake, build, stage, source = sys.argv[1:5]
    shutil.rmtree(stage, ignore_errors=True)
    subprocess.run([cmake, "--install", build, "--prefix", stage], check=True, stdout=subprocess.DEVNULL)
    errors = []

    bin_dir = os.path.join(stage, "bin")
    for name in sorted(os.listdir(bin_dir)):
        path = os.path.join(bin_dir, name)
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            errors.append(f"bin/{name} is not an executable; only executables belong in bin/")
    if not os.access(os.path.join(bin_dir, "varnek"), os.X_OK):
        errors.append("bin/varnek is missing")

    libexec_dir = os.path.join(stage, "libexec", "varnek")
    for name in ("varnek-commands", "varnek-window", "varnek-evtx-reader"):
        if not os.access(os.path.join(libexec_dir, name), os.X_OK):
            errors.append(f"libexec/varnek/{name} is missing")
    # The installed command finds the installed window: its refusal without a desktop is the window's own.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    started = subprocess.run([os.path.join(bin_dir, "varnek"), "--forensic"], env=env, capture_output=True,
                             text=True, timeout=60)
    if "needs a desktop session" not in started.stderr:
        errors.append(f"bin/varnek did not start libexec/varnek/varnek-window: {started.stderr.strip()!r}")

    # Every other command is the full program's, which the front finds installed.
    version = subprocess.run([os.path.join(bin_dir, "varnek"), "version"], env=env, capture_output=True, text=True,
                             timeout=60)
    if version.returncode != 0 or not version.stdout.startswith("Varnek "):
        errors.append(f"bin/varnek did not start libexec/varnek/varnek-commands: {version.stderr.strip()!r}")
    # The front reads a saved log through the installed reader.
    saved = os.path.join(source, "..", "shared", "fixtures", "evtx", "Application_no_crc32.evtx")
    if os.path.isfile(saved):
        queried = subprocess.run([os.path.join(bin_dir, "varnek"), "eventlog", "query", saved], env=env,
                                 capture_output=True, text=True, timeout=60)
        if queried.returncode != 0 or not queried.stdout.startswith("TIME "):
            errors.append(f"bin/varnek did not read a saved log: {queried.stderr.strip()!r}")

    help_dir = os.path.join(stage, "share", "varnek", "help")
    pages = sorted(p for p in os.listdir(help_dir) if p.endswith(".html")) if os.path.isdir(help_dir) else []
    source_pages = sorted(p for p in os.listdir(os.path.join(source, "resources", "help")) if p.endswith(".html"))
    if pages != source_pages:
        errors.append(f"share/varnek/help holds {len(pages)} pages, the sources {len(source_pages)}")
    # The window's own look-up from the installed executable's folder.
    if not os.path.isfile(os.path.join(bin_dir, "..", "share", "varnek", "help", "index.html")):
        errors.append("../share/varnek/help/index.html is not found from bin/")

    entry = os.path.join(stage, "share", "applications", "varnek.desktop")
    values = {}
    if os.path.isfile(entry):
        with open(entry, encoding="utf-8") as f:
            for line in f:
                key, sep, value = line.strip().partition("=")
                if sep and key not in values:
                    values[key] = value
        validator = shutil.which("desktop-file-validate")
        if validator:
            checked = subprocess.run([validator, entry], capture_output=True, text=True)
            if checked.returncode != 0 or checked.stdout.strip():
                errors.append(f"varnek.desktop does not validate: {checked.stdout.strip()}")
    else:
        errors.append("share/applications/varnek.desktop is missing")
    program = values.get("Exec", "").split(" ")[0]
    if not os.access(os.path.join(bin_dir, program), os.X_OK):
        errors.append(f"the menu entry starts {program!r}, which bin/ does not hold")
    icon = values.get("Icon", "")
    icons = os.path.join(stage, "share", "icons", "hicolor")
    found = [os.path.join(d, f) for d, _, files in os.walk(icons) for f in files if os.path.splitext(f)[0] == icon]
    if not icon or not found:
        errors.append(f"the menu entry's icon {icon!r} is not in share/icons/hicolor/")
    if "Application" != values.get("Type"):
        errors.append("the menu entry is no application")

    for error in errors:
        print(f"install layout: {error}", file=sys.stderr)
    if errors:
        return 1
    print(f"install layout: bin/, share/varnek/help ({len(pages)} pages), the menu entry and its icon as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
