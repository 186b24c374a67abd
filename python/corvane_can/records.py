# SPDX-License-Identifier: GPL-3.0-or-later
"""The gateway's 13-byte CAN record and its datagrams.

A record is FrameInfo (bit 7 extended, bit 6 remote, bits 3..0 data length),
the 32-bit identifier most significant byte first, then eight data bytes. A
datagram is a plain run of 1 to 1000 records.
"""

import struct
from typing import List, NamedTuple, Optional, Tuple

import can
from can import Message

RECORD_SIZE = 13
MAX_RECORDS = 1000
MAX_DATAGRAM = RECORD_SIZE * MAX_RECORDS

_HEAD = struct.Struct(">BI")
_RECORD = struct.Struct(">BI8s")
_STANDARD_MASK = 0x7FF
_EXTENDED_MASK = 0x1FFFFFFF


class Record(NamedTuple):
    """The fields of one record; data holds the first DataLength bytes."""

    extended: bool
    remote: bool
    id: int
    data: bytes


def encode(record: Record) -> bytes:
    """The 13 bytes of record, as given: the identifier is not masked and the
    data length is the number of data bytes."""
    info = record.extended << 7 | record.remote << 6 | len(record.data)
    return _HEAD.pack(info, record.id) + record.data.ljust(8, b"\0")


def decode(raw: bytes, offset: int = 0) -> Record:
    """The record at offset: bits 5 and 4 of FrameInfo are ignored, the
    identifier is masked to 11 or 29 bits and a length above 8 reads as 8."""
    return Record._make(_fields(*_RECORD.unpack_from(raw, offset)))


def _fields(info: int, frame_id: int, data: bytes) -> Tuple[bool, bool, int, bytes]:
    extended = info >= 0x80
    return (
        extended,
        bool(info & 0x40),
        frame_id & (_EXTENDED_MASK if extended else _STANDARD_MASK),
        data[: min(info & 0x0F, 8)],
    )


def record_count(length: int) -> int:
    """The number of records in a payload of length bytes, or 0 when the
    payload is to be dropped whole."""
    if length == 0 or length % RECORD_SIZE or length > MAX_DATAGRAM:
        return 0
    return length // RECORD_SIZE


def message_record(message: can.Message) -> bytes:
    """The record that carries message; a frame the gateway cannot carry is
    refused with can.CanOperationError."""
    if message.is_fd or message.is_error_frame:
        kind = "flexible-data-rate" if message.is_fd else "error"
        raise can.CanOperationError(f"the gateway carries no {kind} frames")
    limit = _EXTENDED_MASK if message.is_extended_id else _STANDARD_MASK
    if not 0 <= message.arbitration_id <= limit:
        bits = 29 if message.is_extended_id else 11
        raise can.CanOperationError(
            f"identifier 0x{message.arbitration_id:X} does not fit {bits} bits"
        )
    if message.is_remote_frame:
        # A remote frame carries the length it asks for, and no data.
        if not 0 <= message.dlc <= 8:
            raise can.CanOperationError(f"a remote frame asks for 0 to 8 bytes, not {message.dlc}")
        data = bytes(message.dlc)
    else:
        data = bytes(message.data)
        if len(data) > 8:
            raise can.CanOperationError(f"a CAN frame carries up to 8 data bytes, not {len(data)}")
    return encode(Record(message.is_extended_id, message.is_remote_frame, message.arbitration_id, data))


def messages(payload: bytes, timestamp: float, channel: Optional[str], is_rx: bool = True) -> List[can.Message]:
    """The messages of a payload that record_count accepted, all received at
    timestamp on channel; is_rx False for frames sent from this host. A
    remote frame's message has its length and no data."""
    result = []
    for info, frame_id, raw in _RECORD.iter_unpack(payload):
        extended, remote, frame_id, data = _fields(info, frame_id, raw)
        result.append(
            Message(
                timestamp=timestamp,
                arbitration_id=frame_id,
                is_extended_id=extended,
                is_remote_frame=remote,
                dlc=len(data),
                data=b"" if remote else data,
                channel=channel,
                is_rx=is_rx,
            )
        )
    return result
