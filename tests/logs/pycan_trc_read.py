# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a TRC file with python-can's TRCReader and prints each message as
one JSON object a line, as pycan_frames.py has it ("channel" TRC's, from 1).
With --start-times, reads $STARTTIME values from standard input instead and
prints the local date and time each stands for, as python-can 4.2 and later
parse it (datetime of 1899-12-30 plus timedelta(days=float(value)), which
rounds to the microsecond), one line of year month day hour minute second
microsecond each.

    pycan_trc_read.py PATH
    pycan_trc_read.py --start-times < values
"""

import sys
from datetime import datetime, timedelta


def start_times() -> None:
    for value in sys.stdin:
        moment = datetime(1899, 12, 30) + timedelta(days=float(value))
        print(moment.year, moment.month, moment.day, moment.hour, moment.minute, moment.second, moment.microsecond)


def messages(path: str) -> None:
    import can

    sys.dont_write_bytecode = True  # nothing written beside the scripts
    import pycan_frames  # this script's folder

    for message in can.TRCReader(path):
        print(pycan_frames.line_of(message))


if __name__ == "__main__":
    if sys.argv[1] == "--start-times":
        start_times()
    else:
        messages(sys.argv[1])
