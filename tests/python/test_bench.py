# SPDX-License-Identifier: GPL-3.0-or-later
"""A bench: three corvane-gateway processes that send to one host port, two
of them at one device port on two loopback addresses, the third at another
device port beside the first. The buses of this one program, one per
gateway channel, share that port's socket, and each receives exactly the
frames of its own gateway and channel, in order."""

import socket
import struct

import can
import pytest

from conftest import Gateway, free_port

WAIT = 10  # seconds a frame may take through a gateway before a test fails
ROUNDS = 5
PER_ROUND = 20  # frames a bus writes before all are read: no gateway's socket overflows


@pytest.fixture
def bench(tmp_path):
    host_port = free_port()
    shared = free_port(2)
    other = free_port(2)
    while abs(other - shared) <= 1:
        other = free_port(2)
    gateways = []
    try:
        for number, (address, device_port) in enumerate(
            [("127.0.0.2", shared), ("127.0.0.3", shared), ("127.0.0.2", other)]
        ):
            directory = tmp_path / str(number)
            directory.mkdir()
            gateways.append(Gateway(directory, address, host_port, device_port))
        yield gateways
    finally:
        for gateway in gateways:
            gateway.stop()


def numbered(bus_number: int, number: int) -> can.Message:
    """Frame number of bus bus_number: which bus in its identifier, which
    frame in its data."""
    return can.Message(arbitration_id=0x100 + bus_number, is_extended_id=False, data=struct.pack(">I", number))


def test_each_bus_gets_its_own_gateways_channel(bench):
    buses = [gateway.bus(channel) for gateway in bench for channel in (0, 1)]  # gateway g's channel c at 2g + c
    # One socket holds the host port for all of them.
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    with pytest.raises(OSError):
        probe.bind(("0.0.0.0", bench[0].host_port))
    probe.close()

    received = [[] for _ in buses]
    for round_number in range(ROUNDS):
        numbers = range(round_number * PER_ROUND, (round_number + 1) * PER_ROUND)
        for number in numbers:
            for index, bus in enumerate(buses):
                bus.send(numbered(index, number))
        # What a bus writes on one channel of its gateway crosses the loop
        # to the other channel of the same gateway, and nowhere else.
        for index, bus in enumerate(buses):
            for _ in numbers:
                message = bus.recv(WAIT)
                assert message is not None, (index, len(received[index]))
                received[index].append(message)
    for index, bus in enumerate(buses):
        assert bus.recv(0.2) is None
        partner = index ^ 1
        assert [(m.arbitration_id, bytes(m.data)) for m in received[index]] == [
            (0x100 + partner, struct.pack(">I", number)) for number in range(ROUNDS * PER_ROUND)
        ]
        assert {m.channel for m in received[index]} == {bus.channel}
