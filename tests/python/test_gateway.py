# SPDX-License-Identifier: GPL-3.0-or-later
"""Buses on the two channels of a corvane-gateway process, whose loop wires
CAN0 to CAN1: what one sends, the other receives."""

import threading
import time

import can
import pytest

from conftest import frame, free_port
from corvane_can import records

WAIT = 10  # seconds a frame may take through the gateway before a test fails

FRAMES = [
    pytest.param(can.Message(arbitration_id=0x123, is_extended_id=False, data=b"\x0a\x0b\x0c"), id="standard data 3"),
    pytest.param(can.Message(arbitration_id=0x18DAF110, data=bytes(range(1, 9))), id="extended data 8"),
    pytest.param(can.Message(arbitration_id=0x7FF, is_extended_id=False, data=b""), id="standard data 0"),
    pytest.param(can.Message(arbitration_id=0x1FFFFFFF, data=b"\xff"), id="extended id 29 bits"),
    pytest.param(can.Message(arbitration_id=0x000, is_extended_id=False, is_remote_frame=True, dlc=0), id="standard remote 0"),
    pytest.param(can.Message(arbitration_id=0x123456, is_remote_frame=True, dlc=5), id="extended remote 5"),
]


@pytest.mark.parametrize("sender, receiver", [(0, 1), (1, 0)], ids=["can0 to can1", "can1 to can0"])
@pytest.mark.parametrize("message", FRAMES)
def test_frame_crosses_the_loop(gateway, message, sender, receiver):
    source = gateway.bus(sender)
    sink = gateway.bus(receiver)
    before = time.time()
    source.send(message)
    got = sink.recv(WAIT)
    after = time.time()
    assert got is not None
    assert frame(got) == frame(message)
    assert (got.channel, got.is_rx) == (gateway.channel(receiver), True)
    assert before <= got.timestamp <= after


def test_only_matching_frames_pass_the_filters(gateway):
    sink = gateway.bus(1, can_filters=[
        {"can_id": 0x100, "can_mask": 0x7F0, "extended": False},
        {"can_id": 0x1ABCDE00, "can_mask": 0x1FFFFF00, "extended": True},
    ])
    source = gateway.bus(0)
    sent = [
        (0x101, False),
        (0x201, False),       # outside the mask
        (0x1ABCDE01, True),
        (0x101, True),        # extended, where a standard frame is asked for
        (0x1ABCDF01, True),   # outside the mask
        (0x10F, False),       # the marker: what was refused came before it
    ]
    for frame_id, extended in sent:
        source.send(can.Message(arbitration_id=frame_id, is_extended_id=extended, data=b"\x01"))
    got = []
    while not got or got[-1] != (0x10F, False):
        message = sink.recv(WAIT)
        assert message is not None, got
        got.append((message.arbitration_id, message.is_extended_id))
    assert got == [(0x101, False), (0x1ABCDE01, True), (0x10F, False)]


def test_notifier_with_logger_writes_a_candump_log(gateway, tmp_path):
    path = tmp_path / "traffic.log"
    sink = gateway.bus(1)
    source = gateway.bus(0)
    logger = can.Logger(str(path))
    seen = can.BufferedReader()
    notifier = can.Notifier(sink, [logger, seen])
    sent = [message.values[0] for message in FRAMES]
    try:
        for message in sent:
            source.send(message)
        for message in sent:
            got = seen.get_message(WAIT)
            assert got is not None and frame(got) == frame(message)
    finally:
        notifier.stop()
        logger.stop()
    lines = path.read_text().splitlines()
    assert lines[0].endswith(f") {gateway.channel(1)} 123#0A0B0C R")
    # The log format keeps no length for a remote frame.
    def logged(message):
        return frame(message)[:3] + frame(message)[4:]

    assert [logged(m) for m in can.CanutilsLogReader(str(path))] == [logged(m) for m in sent]


def test_both_channels_share_one_socket(gateway):
    # A second socket on the host port could not be bound, so both buses
    # opening proves the sharing; each gets its own channel's frames only,
    # while a thread waits on each.
    buses = [gateway.bus(0), gateway.bus(1)]
    count = 100  # well within the gateway's receive buffers and transmit queues
    got = [[], []]

    def take(channel):
        while len(got[channel]) < count:
            message = buses[channel].recv(WAIT)
            if message is None:
                return
            got[channel].append(message.arbitration_id)

    takers = [threading.Thread(target=take, args=(channel,)) for channel in (0, 1)]
    for taker in takers:
        taker.start()
    for i in range(count):
        buses[0].send(can.Message(arbitration_id=0x100 + i, is_extended_id=False))
        buses[1].send(can.Message(arbitration_id=0x400 + i, is_extended_id=False))
    for taker in takers:
        taker.join()
    assert got[1] == [0x100 + i for i in range(count)]
    assert got[0] == [0x400 + i for i in range(count)]


def test_two_buses_on_one_channel_both_receive(gateway):
    first, second = gateway.bus(0), gateway.bus(0)
    source = gateway.bus(1)
    source.send(can.Message(arbitration_id=0x321, is_extended_id=False))
    assert [bus.recv(WAIT).arbitration_id for bus in (first, second)] == [0x321, 0x321]
    first.shutdown()
    second.send(can.Message(arbitration_id=0x322, is_extended_id=False))
    assert source.recv(WAIT).arbitration_id == 0x322


def receiving(bus):
    """A thread in bus.recv, with a wait far longer than a test waits for it
    to end; its ended list holds what recv gave or raised."""
    ended = []
    calling = threading.Event()

    def receive():
        calling.set()
        try:
            ended.append(bus.recv(6 * WAIT))
        except can.CanOperationError as error:
            ended.append(error)

    thread = threading.Thread(target=receive, daemon=True)
    thread.ended = ended
    thread.start()
    assert calling.wait(WAIT)
    # Time to get from the call into its wait; a recv that came later would
    # meet a bus shut down already, and raise at once all the same.
    time.sleep(0.2)
    return thread


def ended_by_shutdown(thread):
    thread.join(WAIT)
    return len(thread.ended) == 1 and isinstance(thread.ended[0], can.CanOperationError)


@pytest.mark.parametrize("behind", [False, True], ids=["as the reader", "behind another bus reading"])
def test_shutdown_ends_a_waiting_receive(gateway, behind):
    """Shutting a bus down makes a recv waiting on it raise, long before its
    wait would end; also one waiting while another bus at the same host port
    reads."""
    waiting, other = gateway.bus(0), gateway.bus(1)
    threads = []
    if behind:
        threads.append(receiving(other))
    threads.append(receiving(waiting))
    waiting.shutdown()
    assert ended_by_shutdown(threads[-1]), threads[-1].ended
    other.shutdown()
    for thread in threads:
        assert ended_by_shutdown(thread), thread.ended


@pytest.mark.parametrize("receive_own", [False, True], ids=["others only", "own too"])
def test_frame_sent_reaches_the_programs_other_buses_on_the_channel(gateway, receive_own):
    sender = gateway.bus(0, receive_own_messages=receive_own)
    neighbour = gateway.bus(0)
    sink = gateway.bus(1)
    message = can.Message(arbitration_id=0x1ABC, data=b"\x01\x02")
    before = time.time()
    sender.send(message)
    after = time.time()
    local = neighbour.recv(0)
    assert local is not None
    assert frame(local) == frame(message)
    assert (local.channel, local.is_rx) == (gateway.channel(0), False)
    assert before <= local.timestamp <= after
    own = sender.recv(0)
    if receive_own:
        assert own is not None and frame(own) == frame(message) and not own.is_rx
        assert own.timestamp == local.timestamp
    else:
        assert own is None
    # The other channel has it only from the gateway's loop, once.
    looped = sink.recv(WAIT)
    assert frame(looped) == frame(message) and looped.is_rx
    sender.send(can.Message(arbitration_id=0x7EE, is_extended_id=False))
    assert sink.recv(WAIT).arbitration_id == 0x7EE


@pytest.mark.parametrize("behind", [False, True], ids=["as the reader", "behind another bus reading"])
def test_frame_sent_wakes_a_bus_waiting_on_the_channel(opened, peer, behind):
    """A recv waiting on a bus, as the socket's reader or behind another bus
    reading it, takes what another bus of the process sends on its channel
    long before its wait would end. The peer sends nothing back, so only the
    sending bus can wake it."""
    port = free_port()
    channel = f"127.0.0.1:{peer.device_port}/can"
    waiting, sender = opened(channel=channel + "0", host_port=port), opened(channel=channel + "0", host_port=port)
    other = opened(channel=channel + "1", host_port=port)
    threads = [receiving(other)] if behind else []
    taker = receiving(waiting)
    sender.send(can.Message(arbitration_id=0x55, is_extended_id=False))
    taker.join(WAIT)
    assert [message.arbitration_id for message in taker.ended] == [0x55]
    other.shutdown()
    for thread in threads:
        assert ended_by_shutdown(thread), thread.ended
    assert peer.receive(0) == records.message_record(can.Message(arbitration_id=0x55, is_extended_id=False))
