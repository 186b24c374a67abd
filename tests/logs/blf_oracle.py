# SPDX-License-Identifier: GPL-3.0-or-later
"""python-can's BLF reader and writer (Debian's python3-can) as an oracle for
corvane's, one frame a line of JSON:

    blf_oracle.py read FILE            prints the frames of FILE
    blf_oracle.py write FILE [LEVEL [CONTAINER]]
                                       writes the frames of standard input,
                                       at zlib level LEVEL (0: stored), in
                                       containers of CONTAINER bytes

A frame: {"t": "SECONDS.NANOS" (written) or seconds (read), "channel": 0 for
BLF channel 1, "id", "extended", "remote", "error", "fd", "brs", "esi",
"rx", "dlc" (python-can's: an FD frame's length in bytes), "data": hex}.
"""

import json
import sys

import can


def read(path: str) -> None:
    for message in can.BLFReader(path):
        print(json.dumps({
            "t": message.timestamp,
            "channel": message.channel,
            "id": message.arbitration_id,
            "extended": message.is_extended_id,
            "remote": message.is_remote_frame,
            "error": message.is_error_frame,
            "fd": message.is_fd,
            "brs": message.bitrate_switch,
            "esi": message.error_state_indicator,
            "rx": message.is_rx,
            "dlc": message.dlc,
            "data": bytes(message.data).hex(),
        }))


def write(path: str, level: int, container: int) -> None:
    with can.BLFWriter(path, compression_level=level, max_container_size=container) as writer:
        for line in sys.stdin:
            frame = json.loads(line)
            writer.on_message_received(can.Message(
                timestamp=float(frame["t"]),
                channel=frame["channel"],
                arbitration_id=frame["id"],
                is_extended_id=frame["extended"],
                is_remote_frame=frame["remote"],
                is_error_frame=frame["error"],
                is_fd=frame["fd"],
                bitrate_switch=frame["brs"],
                error_state_indicator=frame["esi"],
                is_rx=frame["rx"],
                dlc=frame["dlc"],
                data=bytes.fromhex(frame["data"]),
                check=False,
            ))


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else -1,
              int(sys.argv[4]) if len(sys.argv) > 4 else 128 * 1024)
