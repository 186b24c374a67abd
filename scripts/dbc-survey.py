#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads every DBC file of a folder as corvane does, beside cantools where
it can be imported, so that a folder of files that other tools wrote can be
checked against the common reader.

Usage: dbc-survey.py CORVANE_CLI FOLDER
Prints one line per file (corvane: clean, warnings N, refused; cantools:
loads, refuses), the files where the two disagree with corvane's reason,
then the counts.
"""
import json
import pathlib
import subprocess
import sys


def corvane(cli, path):
    run = subprocess.run([cli, "dbc", "--json", str(path)], capture_output=True, timeout=120)
    if run.returncode not in (0, 1) or not run.stdout:
        return "refused", run.stderr.decode(errors="replace").strip()
    shown = json.loads(run.stdout)
    errors = [d for d in shown["diagnostics"] if d["severity"] == "error"]
    if run.returncode == 1:
        first = errors[0] if errors else {"line": 0, "column": 0, "message": "?"}
        return "refused", "%d:%d: %s" % (first["line"], first["column"], first["message"])
    return ("warnings %d" % shown["warnings"]) if shown["warnings"] else "clean", ""


def cantools_verdict(path):
    try:
        import cantools  # noqa: PLC0415
    except ImportError:
        return "-"
    try:
        cantools.database.load_file(str(path), database_format="dbc", strict=False)
        return "loads"
    except Exception as error:  # noqa: BLE001 - any refusal counts
        return "refuses (%s)" % str(error).splitlines()[0][:80]


def main():
    cli, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    counts = {}
    disagree = []
    for path in sorted(folder.rglob("*")):
        if path.suffix.lower() != ".dbc" or not path.is_file():
            continue
        ours, reason = corvane(cli, path)
        theirs = cantools_verdict(path)
        kind = ours.split()[0]
        counts[kind] = counts.get(kind, 0) + 1
        print("%-48s %-14s %s" % (path.relative_to(folder), ours, theirs))
        if kind == "refused" and theirs == "loads":
            disagree.append((path.relative_to(folder), reason))
    print()
    for path, reason in disagree:
        print("refused here, loaded by cantools: %s: %s" % (path, reason))
    print(", ".join("%s %d" % item for item in sorted(counts.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
