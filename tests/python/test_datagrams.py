# SPDX-License-Identifier: GPL-3.0-or-later
"""What a bus takes from the host port: whole runs of 1 to 1000 records from
its gateway's address and channel port, nothing else; and what it sends."""

import time

import can
import pytest

from conftest import Peer, free_port
from corvane_can import batches, records
from corvane_can.records import Record

MARKER = records.encode(Record(False, False, 0x7EE, b"end"))


def record(frame_id):
    return records.encode(Record(False, False, frame_id, bytes([frame_id & 0xFF])))


@pytest.fixture(params=["recvmmsg", "recvmsg"])
def host(request, monkeypatch, opened, peer):
    """Both channels of the peer's gateway on a fresh host port, read a batch
    in one system call and, as where the C library lacks recvmmsg, a datagram
    a call."""
    if request.param == "recvmsg":
        monkeypatch.setattr(batches, "_recvmmsg", None)
    else:
        assert batches._recvmmsg is not None
    port = free_port()
    channel = f"127.0.0.1:{peer.device_port}/can"
    return port, [opened(channel=channel + "0", host_port=port), opened(channel=channel + "1", host_port=port)]


def received_until_marker(bus):
    got = []
    while True:
        message = bus.recv(10)
        assert message is not None, got
        if message.arbitration_id == 0x7EE:
            return got
        got.append(message.arbitration_id)


@pytest.mark.parametrize(
    "payload",
    [
        pytest.param(b"", id="empty"),
        pytest.param(record(1)[:12], id="12 bytes"),
        pytest.param(record(1) + b"\0", id="14 bytes"),
        pytest.param(record(1) * 1000 + b"\0", id="13001 bytes"),
        pytest.param(record(1) * 1001, id="1001 records"),
    ],
)
def test_datagram_of_no_whole_run_is_dropped_whole(host, peer, payload):
    port, buses = host
    peer.send(0, payload, port)
    peer.send(0, MARKER, port)
    assert received_until_marker(buses[0]) == []


def test_run_of_1000_records_arrives_in_order_with_one_time(host, peer):
    port, buses = host
    sent_at = time.time()
    peer.send(1, b"".join(record(i) for i in range(1000)), port)
    time.sleep(0.3)
    read_at = time.time()
    got = [buses[1].recv(10) for _ in range(1000)]
    assert [message.arbitration_id for message in got] == list(range(1000))
    assert len({message.timestamp for message in got}) == 1
    # The kernel's time of arrival, not the time the bus was read.
    assert sent_at <= got[0].timestamp < read_at


def test_many_batches_of_datagrams_arrive_in_order_with_their_times(host, peer):
    port, buses = host
    for i in range(300):
        peer.send(i % 2, record(i), port)
        if i == 150:
            time.sleep(0.05)
    got = [buses[0].recv(10) for _ in range(150)] + [buses[1].recv(10) for _ in range(150)]
    assert [message.arbitration_id for message in got] == list(range(0, 300, 2)) + list(range(1, 300, 2))
    assert [message.data for message in got] == [bytes([message.arbitration_id & 0xFF]) for message in got]
    times = [message.timestamp for message in got]
    assert times[:150] == sorted(times[:150]) and times[150:] == sorted(times[150:])
    # The pause after the frame of id 150 shows between it and the next of CAN0.
    assert times[76] - times[75] >= 0.04


def test_only_the_gateways_address_and_channel_ports_count(host, peer):
    port, buses = host
    stranger = Peer("127.0.0.2", peer.device_port)  # the gateway's ports, another address
    other_ports = Peer()          # the gateway's address, other ports
    try:
        stranger.send(0, record(1), port)
        other_ports.send(0, record(2), port)
        other_ports.send(1, record(3), port)
    finally:
        stranger.close()
        other_ports.close()
    peer.send(1, record(4), port)
    peer.send(0, record(5), port)
    peer.send(0, MARKER, port)
    peer.send(1, MARKER, port)
    assert received_until_marker(buses[0]) == [5]
    assert received_until_marker(buses[1]) == [4]


@pytest.mark.parametrize("channel", [0, 1])
def test_send_goes_to_the_channels_port(host, peer, channel):
    port, buses = host
    message = can.Message(arbitration_id=0x18DAF110, data=b"\x11\x22")
    buses[channel].send(message)
    assert peer.receive(channel) == bytes.fromhex("82 18DAF110 1122000000000000")


def test_refused_frame_sends_nothing(host, peer):
    port, buses = host
    with pytest.raises(can.CanOperationError, match="8 data bytes"):
        buses[0].send(can.Message(arbitration_id=1, is_extended_id=False, data=bytes(9), check=False))
    buses[0].send(can.Message(arbitration_id=0x7EE, is_extended_id=False, data=b"end"))
    assert peer.receive(0) == MARKER


def test_recv_without_waiting_takes_what_has_arrived(host, peer):
    port, buses = host
    assert buses[0].recv(0) is None
    peer.send(0, record(7) + record(8), port)
    deadline = time.monotonic() + 10
    first = None
    while first is None:
        assert time.monotonic() < deadline, "the datagram never came"
        first = buses[0].recv(0)
    assert first.arbitration_id == 7
    assert buses[0].recv(0).arbitration_id == 8
    assert buses[0].recv(0) is None
