#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""clang-tidy that remembers the files it passed: scripts/tidy.sh hands it
to run-clang-tidy in place of clang-tidy, with the same arguments.

A file is checked again unless everything clang-tidy reads for it is as it
was when it last passed: the file and every header it includes (their
contents; under the source tree, their paths in it), its compile command,
the .clang-tidy files above it, the arguments and clang-tidy's version.
So a remembered pass stands for the very same inputs. Findings are never
remembered: a file that had one is checked every time until it passes.
The memory is the folder CORVANE_TIDY_CACHE, which scripts/tidy.sh names.
"""
import hashlib
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CACHE = os.environ["CORVANE_TIDY_CACHE"]


def in_tree(path):
    """The path as the hash sees it: relative to the source tree when in it,
    so that clones in other folders agree."""
    path = os.path.normpath(path)
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


def compile_command(build, source):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as db:
        for entry in json.load(db):
            if os.path.normpath(os.path.join(entry["directory"], entry["file"])) == source:
                return entry["directory"], shlex.split(entry["command"])
    sys.exit(f"clang-tidy-cached: {source} is not in {build}/compile_commands.json")


def included_files(directory, command):
    """Every file the compiler reads for the command, system headers too."""
    # The build's own output and dependency file are left alone: -M alone
    # prints the list.
    args, skip = [], False
    for arg in command:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD"):
            args.append(arg)
    rule = subprocess.run(args + ["-M"], cwd=directory, check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    names = rule.replace("\\\n", " ").split(":", 1)[1].split()
    return sorted({os.path.normpath(os.path.join(directory, name)) for name in names})


def tidy_configs(source):
    directory = os.path.dirname(source)
    while True:
        config = os.path.join(directory, ".clang-tidy")
        if os.path.isfile(config):
            yield config
        if directory == os.path.dirname(directory):
            return
        directory = os.path.dirname(directory)


def key(arguments, source, build):
    digest = hashlib.sha256()

    def add(text):
        digest.update(text.encode() + b"\0")

    def add_file(path):
        add(in_tree(path))
        with open(path, "rb") as content:
            digest.update(hashlib.sha256(content.read()).digest())

    add(subprocess.run(["clang-tidy", "--version"], check=True,
                       stdout=subprocess.PIPE, text=True).stdout)
    for argument in arguments:
        add(argument.replace(ROOT, ""))
    directory, command = compile_command(build, source)
    add(in_tree(directory))
    for argument in command:
        add(argument.replace(ROOT, ""))
    for config in tidy_configs(source):
        add_file(config)
    for path in included_files(directory, command):
        add_file(path)
    return digest.hexdigest()


def main():
    arguments = sys.argv[1:]
    if "-list-checks" in arguments:
        return subprocess.run(["clang-tidy"] + arguments).returncode
    source = os.path.abspath(arguments[-1])
    build = next(a[len("-p="):] for a in arguments if a.startswith("-p="))
    stamp = os.path.join(CACHE, key(arguments, source, os.path.abspath(build)))
    if os.path.exists(stamp):
        os.utime(stamp)
        print(f"{in_tree(source)}: unchanged since it passed")
        return 0
    run = subprocess.run(["clang-tidy"] + arguments, stdout=subprocess.PIPE, text=True)
    sys.stdout.write(run.stdout)
    if run.returncode == 0 and "warning: " not in run.stdout and "error: " not in run.stdout:
        open(stamp, "a").close()
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
