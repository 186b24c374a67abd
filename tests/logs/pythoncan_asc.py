#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""python-can's ASC reader and writer, as a second opinion on corvane's.

Usage: pythoncan_asc.py read FILE.asc    prints one JSON object a frame
       pythoncan_asc.py write FILE.asc   writes the frames of standard input
                                         (one JSON object a line) as ASC

A frame as pycan_frames.py has it: "t" written as "SECONDS.MICROS", read
absolute (relative_timestamp=False); "channel" 0 for ASC's channel 1.
"""
import datetime
import sys

import can

sys.dont_write_bytecode = True  # nothing written beside the scripts
import pycan_frames  # noqa: E402 (this script's folder)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "read":
        for message in can.ASCReader(path, relative_timestamp=False):
            print(pycan_frames.line_of(message))
        return
    # python-can 4.1 writes the time of writing as the date and, now and
    # then, cuts digits out of it where the microseconds repeat elsewhere in
    # it: a clock of its own makes the file the same on every run.
    class Clock(datetime.datetime):
        @classmethod
        def now(cls, tz=None):
            return cls(2027, 1, 5, 6, 5, 55, 123000, tzinfo=tz)

    can.io.asc.datetime = Clock
    writer = can.ASCWriter(path)
    for line in sys.stdin:
        writer.on_message_received(pycan_frames.message_of(line))
    writer.stop()


if __name__ == "__main__":
    main()
