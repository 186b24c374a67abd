# SPDX-License-Identifier: GPL-3.0-or-later
"""Fixtures of the python-can interface's tests: a corvane-gateway process
on 127.0.0.1 (CAN0 wired to CAN1), free ports, a UDP peer playing a gateway."""

import fcntl
import os
import random
import signal
import socket
import struct
import subprocess
import tempfile
import threading
from pathlib import Path

import can
import pytest

from corvane_can import config

ROOT = Path(__file__).resolve().parents[2]
GATEWAY = os.environ.get("CORVANE_GATEWAY", str(ROOT / "build/emulator/corvane-gateway"))
LOOPBACK = "127.0.0.1"


def frame(message: can.Message) -> tuple:
    """What a CAN frame is made of, for comparing messages across a bus."""
    return (message.arbitration_id, message.is_extended_id, message.is_remote_frame, message.dlc,
            bytes(message.data))


def _ephemeral_range() -> tuple:
    """The ports the system gives to sockets that send unbound."""
    try:
        low, high = Path("/proc/sys/net/ipv4/ip_local_port_range").read_text().split()
        return int(low), int(high)
    except (OSError, ValueError):
        return 32768, 60999


class _Reservations:
    """Ports chosen for a program to bind later stay this process's until it
    ends, across every test process of the machine, C++ tests among them:
    each locks the byte at offset P of one shared file for port P. Without
    it two parallel tests could choose one free port before either program
    binds it. A process is never given one of its own ports twice."""

    def __init__(self) -> None:
        self.mine = set()
        try:
            self.file = os.open(os.path.join(tempfile.gettempdir(), "corvane-test-ports.lock"),
                                os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o666)
        except OSError:
            self.file = None

    def reserve(self, first: int, count: int) -> bool:
        ports = set(range(first, first + count))
        if ports & self.mine:
            return False
        if self.file is not None:
            try:
                fcntl.lockf(self.file, fcntl.LOCK_EX | fcntl.LOCK_NB, count, first)
            except OSError:
                return False
        self.mine |= ports
        return True

    def release(self, first: int, count: int) -> None:
        if self.file is not None:
            fcntl.lockf(self.file, fcntl.LOCK_UN, count, first)
        self.mine -= set(range(first, first + count))


_reservations = _Reservations()


def free_port(count: int = 1) -> int:
    """The first of count consecutive UDP ports free on every local address
    right now, for a program that the test starts to bind: never one the
    system could meanwhile give to a parallel test's unbound socket, nor one
    given to another test process that still runs."""
    low, high = _ephemeral_range()
    choices = list(range(10000, low)) + list(range(high + 1, 65537 - count))
    for _ in range(1000):
        first = random.choice(choices)
        if not _reservations.reserve(first, count):
            continue
        probes = []
        try:
            for port in range(first, first + count):
                probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                probes.append(probe)
                probe.bind(("0.0.0.0", port))
            return first
        except OSError:
            _reservations.release(first, count)
        finally:
            for probe in probes:
                probe.close()
    raise RuntimeError("no free UDP port")


def bound_pair(address: str = LOOPBACK):
    """Two sockets bound to ports P and P + 1 of address: a gateway's CAN0
    and CAN1 ports."""
    for _ in range(100):
        first = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        first.bind((address, 0))
        port = first.getsockname()[1]
        second = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            second.bind((address, port + 1))
            return first, second
        except OSError:
            first.close()
            second.close()
    raise RuntimeError("no free pair of UDP ports")


def state_record(host_port: int, device_port: int) -> bytes:
    """The gateway's 44-byte configuration record: the defaults but for the
    loopback addresses and the two ports."""
    loopback = socket.inet_aton(LOOPBACK)
    channel = struct.pack(">IIBBBB", 0, 0xFFFFFFFF, 0, 0x00, 0x14, 0)  # open filter, 1 Mbit/s
    head = struct.pack(
        ">4sH4s4s4sH", loopback, host_port, loopback, bytes([255, 255, 255, 0]), loopback, device_port
    )
    return head + channel + channel


class Gateway:
    """A running corvane-gateway on address that sends CAN traffic to
    host_port; free ports where none are given."""

    def __init__(self, directory: Path, address: str = LOOPBACK, host_port: int = 0, device_port: int = 0) -> None:
        self.address = address
        self.host_port = host_port or free_port()
        self.device_port = device_port or free_port(2)
        self.config_port = config_port = free_port()
        while config_port in (self.device_port, self.device_port + 1):
            self.config_port = config_port = free_port()
        state = directory / "gateway.state"
        state.write_bytes(state_record(self.host_port, self.device_port))
        self.errors = []
        self.buses = []
        listening = threading.Event()
        self.process = subprocess.Popen(
            [GATEWAY, "--state", str(state), "--config-port", str(config_port), "--listen", address],
            stdin=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
        )

        def read_errors() -> None:
            for line in self.process.stderr:
                self.errors.append(line)
                if "listening on" in line:
                    listening.set()
            listening.set()

        self.reader = threading.Thread(target=read_errors, daemon=True)
        self.reader.start()
        if not listening.wait(10) or self.process.poll() is not None:
            self.stop()
            raise RuntimeError("corvane-gateway did not start: " + "".join(self.errors))

    def channel(self, number: int) -> str:
        return f"{self.address}:{self.device_port}/can{number}"

    def bus(self, number: int, **options) -> can.BusABC:
        """A bus on channel number of this gateway, shut down at the end."""
        bus = can.Bus(interface="ferrix", channel=self.channel(number), host_port=self.host_port, **options)
        self.buses.append(bus)
        return bus

    def timing(self, number: int) -> tuple:
        """BTR0 and BTR1 of channel number, as the gateway answers them."""
        with config.ConfigClient((self.address, self.config_port), LOOPBACK, 0) as client:
            record = client.read()
        offset = 29 + 12 * number
        return tuple(record[offset : offset + 2])

    def writes(self) -> int:
        """How many configuration writes the gateway has taken so far."""
        return sum("configuration written" in line for line in self.errors)

    def stop(self) -> None:
        for bus in self.buses:
            bus.shutdown()
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(10)


@pytest.fixture
def gateway(tmp_path):
    running = Gateway(tmp_path)
    yield running
    running.stop()


class Peer:
    """Plays a gateway at address: sends records to a host port from ports P
    (CAN0) and P + 1 (CAN1), and takes what a bus sends to them."""

    def __init__(self, address: str = LOOPBACK, device_port: int = 0) -> None:
        if device_port:
            self.sockets = tuple(socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2))
            for channel, sock in enumerate(self.sockets):
                sock.bind((address, device_port + channel))
        else:
            self.sockets = bound_pair(address)
        self.device_port = self.sockets[0].getsockname()[1]
        for sock in self.sockets:
            sock.settimeout(5)

    def send(self, channel: int, payload: bytes, host_port: int) -> None:
        self.sockets[channel].sendto(payload, (LOOPBACK, host_port))

    def receive(self, channel: int) -> bytes:
        return self.sockets[channel].recv(65536)

    def close(self) -> None:
        for sock in self.sockets:
            sock.close()


@pytest.fixture
def peer():
    made = Peer()
    yield made
    made.close()


@pytest.fixture
def opened():
    """Opens buses and shuts down what a test left open."""
    buses = []

    def open_bus(**options) -> can.BusABC:
        bus = can.Bus(interface="ferrix", **options)
        buses.append(bus)
        return bus

    yield open_bus
    for bus in buses:
        bus.shutdown()
