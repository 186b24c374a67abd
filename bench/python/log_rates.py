# SPDX-License-Identifier: GPL-3.0-or-later
"""python-can's reader and writer of a log format on the frames of a file of
it, as corvane-bench measures corvane's beside them: the file read whole
with the reader of its extension, then its messages written to another file
of that format, each timed alone; prints "read FRAMES_PER_SECOND" and "write
FRAMES_PER_SECOND".

    python log_rates.py INPUT.trc OUTPUT.trc
    python log_rates.py INPUT.log OUTPUT.log
"""

import sys
import time

import can


def main() -> None:
    started = time.perf_counter()
    messages = list(can.LogReader(sys.argv[1]))
    read = len(messages) / (time.perf_counter() - started)
    started = time.perf_counter()
    writer = can.Logger(sys.argv[2])
    for message in messages:
        writer.on_message_received(message)
    writer.stop()
    write = len(messages) / (time.perf_counter() - started)
    print("read", read)
    print("write", write)


if __name__ == "__main__":
    main()
