# SPDX-License-Identifier: GPL-3.0-or-later
"""Frames between python-can's can.Message and the JSON lines of the oracle
scripts beside this file, one object a line:

    {"t", "channel", "id", "extended", "remote", "error", "fd", "brs", "esi",
     "rx", "dlc", "data": hex}

"t" in seconds: python-can's float when read, a number or its decimal text
(to the nanosecond) when written; "channel" as each format's script says;
"dlc" python-can's (an FD frame's length in bytes, a remote frame's
requested length). Every key is there both ways.
"""

import json

import can


def message_of(line: str) -> can.Message:
    frame = json.loads(line)
    return can.Message(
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
    )


def line_of(message: can.Message) -> str:
    return json.dumps({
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
    })
