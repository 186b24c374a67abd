# SPDX-License-Identifier: GPL-3.0-or-later
"""The record codec, against the vectors the C++ codec is tested with, and
the messages it makes."""

import csv
from pathlib import Path

import can
import pytest

from conftest import frame
from corvane_can import records
from corvane_can.records import Record

VECTORS = Path(__file__).resolve().parents[1] / "protocol/data/can-records.csv"


def vectors(direction):
    """The rows for both directions and those for direction, as pytest params."""
    with VECTORS.open(newline="") as file:
        lines = [line for line in file if line.strip() and not line.startswith("#")]
    rows = [row for row in csv.DictReader(lines) if row["use"] in ("both", direction)]
    assert rows
    return [
        pytest.param(
            Record(row["extended"] == "1", row["remote"] == "1", int(row["id"], 16), bytes.fromhex(row["data"])),
            bytes.fromhex(row["record"]),
            id=row["name"],
        )
        for row in rows
    ]


@pytest.mark.parametrize("fields, head", vectors("encode"))
def test_encode(fields, head):
    record = records.encode(fields)
    assert len(record) == records.RECORD_SIZE
    assert record[: len(head)] == head


@pytest.mark.parametrize("fields, head", vectors("decode"))
def test_decode(fields, head):
    assert records.decode(head.ljust(records.RECORD_SIZE, b"\x5a")) == fields


def test_decode_at_offset():
    payload = records.encode(Record(False, False, 1, b"\x01")) + records.encode(Record(True, True, 2, b"\0\0"))
    assert records.decode(payload, records.RECORD_SIZE) == Record(True, True, 2, b"\0\0")


@pytest.mark.parametrize(
    "length, count",
    [(0, 0), (1, 0), (12, 0), (13, 1), (14, 0), (26, 2), (27, 0), (13000, 1000), (13001, 0), (13013, 0)],
)
def test_record_count(length, count):
    assert records.record_count(length) == count


@pytest.mark.parametrize(
    "message, record",
    [
        pytest.param(can.Message(arbitration_id=0x123, is_extended_id=False, data=b"\x0a\x0b\x0c"),
                     "03 00000123 0A0B0C0000000000", id="standard data"),
        pytest.param(can.Message(arbitration_id=0x1FFFFFFF, data=bytes(range(1, 9))),
                     "88 1FFFFFFF 0102030405060708", id="extended data 8"),
        pytest.param(can.Message(arbitration_id=0x7FF, is_extended_id=False, is_remote_frame=True, dlc=3),
                     "43 000007FF 0000000000000000", id="standard remote asks for 3"),
        pytest.param(can.Message(arbitration_id=0, is_remote_frame=True, dlc=0),
                     "C0 00000000 0000000000000000", id="extended remote asks for 0"),
    ],
)
def test_message_record_and_back(message, record):
    raw = bytes.fromhex(record)
    assert records.message_record(message) == raw
    (back,) = records.messages(raw, 12.5, "127.0.0.1/can1")
    assert frame(back) == frame(message)
    assert (back.timestamp, back.channel, back.is_rx) == (12.5, "127.0.0.1/can1", True)


def test_messages_of_a_run_in_order():
    payload = b"".join(records.encode(Record(False, False, i, bytes([i & 0xFF]))) for i in range(1, 1001))
    got = records.messages(payload, 1.0, None)
    assert [(m.arbitration_id, bytes(m.data)) for m in got] == [(i, bytes([i & 0xFF])) for i in range(1, 1001)]


def test_remote_message_has_no_data():
    (message,) = records.messages(bytes.fromhex("C4 00000123 0102030405060708"), 0.0, None)
    assert (message.is_remote_frame, message.dlc, bytes(message.data)) == (True, 4, b"")


@pytest.mark.parametrize(
    "message",
    [
        pytest.param(can.Message(arbitration_id=1, data=bytes(9), check=False), id="9 data bytes"),
        pytest.param(can.Message(arbitration_id=1, is_remote_frame=True, dlc=9, check=False), id="remote asks for 9"),
        pytest.param(can.Message(arbitration_id=1, is_fd=True, data=bytes(8)), id="flexible data rate"),
        pytest.param(can.Message(arbitration_id=1, is_error_frame=True), id="error frame"),
        pytest.param(can.Message(arbitration_id=0x800, is_extended_id=False), id="standard id 0x800"),
        pytest.param(can.Message(arbitration_id=0x20000000), id="extended id 0x20000000"),
        pytest.param(can.Message(arbitration_id=-1, check=False), id="negative id"),
    ],
)
def test_frames_the_gateway_cannot_carry_are_refused(message):
    with pytest.raises(can.CanOperationError):
        records.message_record(message)
