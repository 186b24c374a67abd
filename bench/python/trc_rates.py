# SPDX-License-Identifier: GPL-3.0-or-later
"""python-can's TRC reader and writer on the frames of a TRC 2.1 file, as
corvane-bench measures corvane's beside them: the file read whole with
TRCReader, then its messages written with TRCWriter to another file, each
timed alone; prints "read FRAMES_PER_SECOND" and "write FRAMES_PER_SECOND".

    python trc_rates.py INPUT.trc OUTPUT.trc
"""

import sys
import time

import can


def main() -> None:
    started = time.perf_counter()
    messages = list(can.TRCReader(sys.argv[1]))
    read = len(messages) / (time.perf_counter() - started)
    started = time.perf_counter()
    writer = can.TRCWriter(sys.argv[2])
    for message in messages:
        writer.on_message_received(message)
    writer.stop()
    write = len(messages) / (time.perf_counter() - started)
    print("read", read)
    print("write", write)


if __name__ == "__main__":
    main()
