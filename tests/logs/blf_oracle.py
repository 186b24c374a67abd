# SPDX-License-Identifier: GPL-3.0-or-later
"""python-can's BLF reader and writer (Debian's python3-can) as an oracle for
corvane's, one frame a line of JSON:

    blf_oracle.py read FILE            prints the frames of FILE
    blf_oracle.py write FILE [LEVEL [CONTAINER]]
                                       writes the frames of standard input,
                                       at zlib level LEVEL (0: stored), in
                                       containers of CONTAINER bytes

A frame as pycan_frames.py has it: "t" written as "SECONDS.NANOS", "channel"
0 for BLF channel 1.
"""

import sys

import can

sys.dont_write_bytecode = True  # nothing written beside the scripts
import pycan_frames  # noqa: E402 (this script's folder)


def read(path: str) -> None:
    for message in can.BLFReader(path):
        print(pycan_frames.line_of(message))


def write(path: str, level: int, container: int) -> None:
    with can.BLFWriter(path, compression_level=level, max_container_size=container) as writer:
        for line in sys.stdin:
            writer.on_message_received(pycan_frames.message_of(line))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else -1,
              int(sys.argv[4]) if len(sys.argv) > 4 else 128 * 1024)
