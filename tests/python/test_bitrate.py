# SPDX-License-Identifier: GPL-3.0-or-later
"""The keywords python-can's tools pass: the bit rate written into the
gateway's settings, flexible data rate refused, the rest ignored."""

import logging
import os
import select
import signal
import socket
import subprocess
import sys
import time

import can
import pytest

from conftest import free_port

WAIT = 10  # seconds the gateway may take before a test fails


def until(condition):
    deadline = time.monotonic() + WAIT
    while not condition():
        assert time.monotonic() < deadline
        time.sleep(0.01)


@pytest.mark.parametrize(
    "bitrate, timing",
    [(500000, (0x00, 0x1C)), (250000, (0x01, 0x1C)), (5000, (0xBF, 0xFF)), (33000, None), (40000, (0x07, 0x7F))],
    ids=["500k", "250k", "5k", "33k", "40k"],
)
def test_bitrate_sets_the_channels_timing(gateway, bitrate, timing):
    if timing is None:
        with pytest.raises(ValueError, match="cannot make it exactly"):
            gateway.bus(1, bitrate=bitrate, config_port=gateway.config_port)
    else:
        gateway.bus(1, bitrate=bitrate, config_port=gateway.config_port)
    assert gateway.timing(0) == (0x00, 0x14)
    assert gateway.timing(1) == (timing or (0x00, 0x14))


def test_bitrate_the_gateway_has_is_not_written(gateway):
    gateway.bus(0, bitrate=1000000, config_port=gateway.config_port)
    gateway.bus(1, bitrate=125000, config_port=gateway.config_port)
    gateway.stop()
    assert sum("configuration written" in line for line in gateway.errors) == 1
    assert any("configuration: 3 reads, 1 writes" in line for line in gateway.errors), gateway.errors


def test_bitrate_without_an_answer_fails_at_construction(gateway):
    silent = free_port()
    with pytest.raises(can.CanInitializationError, match=f"CAN0: no reply from 127.0.0.1:{silent}") as refusal:
        gateway.bus(0, bitrate=500000, config_port=silent)
    assert refusal.value.__cause__ is not None


def test_bitrate_of_a_second_bus_on_the_host_port(gateway):
    # The first bus holds the host port, so the second asks from a free one.
    gateway.bus(0)
    gateway.bus(1, bitrate=100000, config_port=gateway.config_port)
    assert gateway.timing(1) == (0x04, 0x1C)


def test_logger_writes_the_bitrate_and_logs_the_channel(gateway):
    logger = subprocess.Popen(
        [sys.executable, "-m", "can.logger", "-i", "ferrix", "-c", gateway.channel(0), "-b", "500000",
         f"--host-port={gateway.host_port}", f"--config-port={gateway.config_port}"],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        env={**os.environ, "PYTHONUNBUFFERED": "1"},
    )
    try:
        # Its second line comes once the bus is open.
        started = [logger.stdout.readline() for _ in range(2)]
        assert started[0].startswith("Connected to FerrixBus: FERRIX gateway 127.0.0.1 CAN0"), started
        assert gateway.timing(0) == (0x00, 0x1C)
        assert gateway.timing(1) == (0x00, 0x14)
        # python-can's logger ends cleanly on SIGINT only inside its receive
        # loop: a frame it prints shows that it is there. The gateway's loop
        # carries a frame sent to CAN1 to the logger on CAN0.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            deadline = time.monotonic() + WAIT
            while not select.select([logger.stdout], [], [], 0.2)[0]:
                assert time.monotonic() < deadline, "the logger printed no frame"
                sender.sendto(bytes.fromhex("01000001230A00000000000000"), ("127.0.0.1", gateway.device_port + 1))
            assert "ID:" in logger.stdout.readline()
    finally:
        logger.send_signal(signal.SIGINT)
        out, err = logger.communicate(WAIT)
    assert logger.returncode == 0, (out, err)


@pytest.mark.parametrize(
    "options",
    [{"fd": True}, {"fd": "True"}, {"data_bitrate": 2000000}, {"fd": True, "data_bitrate": 2000000}],
    ids=["fd", "fd as text", "data_bitrate", "both"],
)
def test_flexible_data_rate_is_not_implemented(options):
    with pytest.raises(can.CanInterfaceNotImplementedError, match="classic CAN"):
        can.Bus(interface="ferrix", channel="127.0.0.1/can0", host_port=free_port(), **options)


def test_other_keywords_are_logged_and_ignored(opened, caplog):
    with caplog.at_level(logging.INFO, logger="corvane_can"):
        bus = opened(channel="127.0.0.1/can0", host_port=free_port(), single_handle=True, app_name="x")
    assert bus.channel == "127.0.0.1/can0"
    assert any(
        "single_handle=True" in record.getMessage() and "app_name='x'" in record.getMessage()
        for record in caplog.records
    ), caplog.records
