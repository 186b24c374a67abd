#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Decodes frames with canmatrix, as a second opinion on corvane's decoder.

Usage: canmatrix_decode.py FILE.dbc ENCODING < frames
Each input line is "MESSAGE HEXDATA"; each output line is the decoded
signals as a JSON object of name to physical value (a float), in the
order of the input, or null for a message canmatrix did not read.
"""
import contextlib
import json
import sys
import warnings

warnings.simplefilter("ignore")
import canmatrix.formats  # noqa: E402


def main():
    path, encoding = sys.argv[1], sys.argv[2]
    # canmatrix prints what it cannot read to standard output.
    with contextlib.redirect_stdout(sys.stderr):
        matrix = canmatrix.formats.loadp_flat(path, dbcImportEncoding=encoding)
    frames = {frame.name: frame for frame in matrix.frames}
    for line in sys.stdin:
        name, data = line.split()
        if name not in frames:
            print("null")
            continue
        decoded = frames[name].decode(bytes.fromhex(data))
        print(json.dumps({signal: float(value.phys_value) for signal, value in decoded.items()}))


if __name__ == "__main__":
    main()
