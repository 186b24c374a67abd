#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""python-can's ASC reader and writer, as a second opinion on corvane's.

Usage: pythoncan_asc.py read FILE.asc    prints one JSON object a frame
       pythoncan_asc.py write FILE.asc   writes the frames of standard input
                                         (one JSON object a line) as ASC

A frame's object: {"time": "1506776773.191000", "channel": 0, "id": 291,
"extended": false, "remote": false, "error": false, "fd": false,
"brs": false, "esi": false, "rx": true, "dlc": 3, "data": "010203"},
the time in seconds as text (read: to the microsecond, absolute, read with
relative_timestamp=False), the channel from 0 (ASC's channel 1), dlc
python-can's: the data length, or a remote frame's requested length.
"""
import datetime
import json
import sys

import can


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "read":
        for message in can.ASCReader(path, relative_timestamp=False):
            print(json.dumps({
                "time": "%.6f" % message.timestamp,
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
        frame = json.loads(line)
        writer.on_message_received(can.Message(
            timestamp=float(frame["time"]),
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
    writer.stop()


if __name__ == "__main__":
    main()
