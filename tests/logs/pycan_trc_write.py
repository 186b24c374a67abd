# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the frames of standard input (one JSON object a line: t seconds,
ch, id, ext, dlc, data in hex, rx) to PATH with python-can's TRCWriter, as
TRC 2.1 or, with 1.0, as its version 1.0.

    pycan_trc_write.py 2.1|1.0 PATH < frames
"""

import json
import sys

import can
from can.io.trc import TRCFileVersion


def main() -> None:
    version, path = sys.argv[1], sys.argv[2]
    writer = can.TRCWriter(path)
    if version == "1.0":
        writer.file_version = TRCFileVersion.V1_0
    for line in sys.stdin:
        frame = json.loads(line)
        writer.on_message_received(
            can.Message(
                timestamp=frame["t"],
                arbitration_id=frame["id"],
                is_extended_id=frame["ext"],
                dlc=frame["dlc"],
                data=bytes.fromhex(frame["data"]),
                channel=frame["ch"],
                is_rx=frame["rx"],
            )
        )
    writer.stop()


if __name__ == "__main__":
    main()
