# SPDX-License-Identifier: GPL-3.0-or-later
"""Opening a bus: the channel string, the options, the host port."""

import socket
import subprocess
import sys

import can
import pytest

from conftest import free_port


@pytest.mark.parametrize(
    "channel, address, port",
    [
        ("127.0.0.1/can0", "127.0.0.1", 4000),
        ("127.0.0.1/can1", "127.0.0.1", 4001),
        ("127.0.0.1:5000/can0", "127.0.0.1", 5000),
        ("127.0.0.1:5000/can1", "127.0.0.1", 5001),
        ("127.0.0.1:65534/can1", "127.0.0.1", 65535),
        ("127.0.0.1:1/can0", "127.0.0.1", 1),
    ],
)
def test_channel_names_the_gateways_port(opened, channel, address, port):
    bus = opened(channel=channel, host_port=free_port())
    assert bus.channel == channel
    assert f"{address} CAN{channel[-1]} at port {port}," in bus.channel_info


@pytest.mark.parametrize(
    "channel",
    [
        "",
        "127.0.0.1",
        "127.0.0.1/",
        "127.0.0.1/can2",
        "127.0.0.1/CAN0",
        "127.0.0.1/can0 ",
        "/can0",
        "127.0.0.1:/can0",
        "127.0.0.1:0/can0",
        "127.0.0.1:65535/can0",
        "127.0.0.1:99999/can0",
        "127.0.0.1:4000:4001/can0",
        "127.0.0.1/can0/can1",
        "127.0.0.256/can0",
        "127.1/can0",
        "gateway.local/can0",
        "::1/can0",
        "can0",
        0,
    ],
)
def test_bad_channel_is_refused_with_a_message(channel):
    with pytest.raises(ValueError) as refusal:
        can.Bus(interface="ferrix", channel=channel, host_port=free_port())
    assert repr(channel) in str(refusal.value)
    assert "ADDRESS[:DEVICE_PORT]/can0" in str(refusal.value) or "device port" in str(refusal.value)


@pytest.mark.parametrize(
    "options, named",
    [
        ({"host_port": 0}, "host_port 0"),
        ({"host_port": 65536}, "host_port 65536"),
        ({"host_port": "48x0"}, "host_port '48x0'"),
        ({"host_port": 4800.5}, "host_port 4800.5"),
        ({"host_port": True}, "host_port True"),
        ({"bind_address": "localhost"}, "bind_address 'localhost'"),
        ({"bind_address": 2130706433}, "bind_address 2130706433"),
    ],
)
def test_bad_option_is_refused_with_a_message(options, named):
    with pytest.raises(ValueError, match=named):
        can.Bus(interface="ferrix", channel="127.0.0.1/can0", **options)


@pytest.mark.parametrize(
    "first, second, refused",
    [
        ("127.0.0.117/can1", "127.0.0.117:4001/can0", True),
        ("127.0.0.117:4001/can1", "127.0.0.117/can0", True),
        ("127.0.0.117/can0", "127.0.0.117:4000/can1", False),
        ("127.0.0.117/can0", "127.0.0.117:4002/can0", False),
        ("127.0.0.117/can1", "127.0.0.118:4001/can0", False),
    ],
)
def test_gateways_whose_ports_overlap_on_one_host_port_are_refused(opened, first, second, refused):
    # One gateway's CAN1 port is the other's CAN0: their frames, told apart
    # by their source alone, cannot be.
    port = free_port()
    opened(channel=first, host_port=port)
    if not refused:
        opened(channel=second, host_port=port)
        return
    with pytest.raises(can.CanInitializationError) as refusal:
        opened(channel=second, host_port=port)
    assert f"{first!r} and {second!r}" in str(refusal.value)
    assert f"host port {port} cannot tell their frames apart" in str(refusal.value)


def test_host_port_from_a_configuration_text(opened):
    port = free_port()
    opened(channel="127.0.0.1/can0", host_port=str(port))
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        with pytest.raises(OSError):
            probe.bind(("0.0.0.0", port))


def test_host_port_held_by_another_process_fails_at_construction():
    port = free_port()
    holder = subprocess.Popen(
        [sys.executable, "-c",
         "import socket, sys\n"
         "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
         f"s.bind(('0.0.0.0', {port}))\n"
         "print('bound', flush=True)\n"
         "sys.stdin.read()\n"],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        text=True,
    )
    try:
        assert holder.stdout.readline() == "bound\n"
        with pytest.raises(can.CanInitializationError, match=f"host port {port}"):
            can.Bus(interface="ferrix", channel="127.0.0.1/can0", host_port=port)
    finally:
        holder.stdin.close()
        holder.wait(10)


def test_shutdown_gives_the_host_port_back(opened):
    port = free_port()
    first = opened(channel="127.0.0.1/can0", host_port=port)
    second = opened(channel="127.0.0.1/can1", host_port=port)
    first.shutdown()
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        with pytest.raises(OSError):
            probe.bind(("0.0.0.0", port))
    second.shutdown()
    second.shutdown()
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("0.0.0.0", port))


def test_shut_down_bus_neither_sends_nor_receives(opened):
    bus = opened(channel="127.0.0.1/can0", host_port=free_port())
    bus.shutdown()
    with pytest.raises(can.CanOperationError):
        bus.send(can.Message(arbitration_id=1))
    with pytest.raises(can.CanOperationError):
        bus.recv(0)
