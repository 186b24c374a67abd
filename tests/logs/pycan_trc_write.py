# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the frames of standard input (one JSON object a line, as
pycan_frames.py has it; "channel" a name such as "can0") to PATH with
python-can's TRCWriter, as TRC 2.1 or, with 1.0, as its version 1.0.

    pycan_trc_write.py 2.1|1.0 PATH < frames
"""

import sys

import can
from can.io.trc import TRCFileVersion

sys.dont_write_bytecode = True  # nothing written beside the scripts
import pycan_frames  # noqa: E402 (this script's folder)


def main() -> None:
    version, path = sys.argv[1], sys.argv[2]
    writer = can.TRCWriter(path)
    if version == "1.0":
        writer.file_version = TRCFileVersion.V1_0
    for line in sys.stdin:
        writer.on_message_received(pycan_frames.message_of(line))
    writer.stop()


if __name__ == "__main__":
    main()
