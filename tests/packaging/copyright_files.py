# SPDX-License-Identifier: GPL-3.0-or-later
"""Every Files pattern of packaging/copyright, but the catch-all, names at
least one file of the source tree, so that the copyright file does not speak
of files that moved or went away.

    copyright_files.py SOURCE_DIR
"""
import fnmatch
import os
import sys


def source_files(root):
    for folder, folders, files in os.walk(root):
        # Build folders and git's own are not the source tree.
        folders[:] = [name for name in folders if name != ".git" and not name.startswith("build")]
        for name in files:
            yield os.path.relpath(os.path.join(folder, name), root)


def patterns(copyright_path):
    with open(copyright_path, encoding="utf-8") as copyright_file:
        for line in copyright_file:
            if line.startswith("Files:"):
                yield from line.split()[1:]


def main():
    root = sys.argv[1]
    files = list(source_files(root))
    # DEP-5 patterns are fnmatch's: * also matches a slash.
    unmatched = [pattern for pattern in patterns(os.path.join(root, "packaging", "copyright"))
                 if pattern != "*" and not fnmatch.filter(files, pattern)]
    for pattern in unmatched:
        print(f"packaging/copyright: Files pattern {pattern} names no file", file=sys.stderr)
    return 1 if unmatched else 0


if __name__ == "__main__":
    sys.exit(main())
