# SPDX-License-Identifier: GPL-3.0-or-later
"""Receive figures of the python-can interface, each against a bare Python
recvfrom loop in the same run, on loopback:

1. messages a second that Bus.recv takes from a socket that already holds
   a backlog of one-record datagrams, against a blocking recvfrom loop:
   the cost of a message with no sender on the machine;
2. the highest rate of one-record datagrams that Bus.recv takes without
   loss, against the bare loop's;
3. frames lost at 42,500 frames a second for 10 s, both channels of one
   gateway on one host port, each bus read by a thread of its own (as a
   can.Notifier reads it), against the bare loop.

For 2 and 3 the load comes from a sender process that plays a gateway:
one-record datagrams from its ports P (CAN0) and P + 1 (CAN1), paced and
bounded in time.

    python receive_figures.py [--quick]
"""

import socket
import subprocess
import sys
import threading
import time
from typing import Tuple

import can

RECORD = bytes.fromhex("08 00000123 0102030405060708")
LOAD = 42500.0  # two saturated 1 Mbit/s buses of shortest frames
QUIET = 0.5  # seconds without a datagram that end a count once the sender is done
BACKLOG = 10000  # datagrams waiting for figure 1: well within the receive buffer
RECEIVE_BUFFER = 8 * 1024 * 1024  # what the buses ask for


def send(host_port: int, rate: float, seconds: float, channels: int) -> None:
    """The sender process: binds P and P + 1 on 127.0.0.1, prints P, waits for
    a line, then sends rate datagrams a second (or as many as it can) for
    seconds, to CAN0 and CAN1 by turns when channels is 2, and prints how
    many it sent."""
    sockets = []
    while not sockets:
        first = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        first.bind(("127.0.0.1", 0))
        second = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            second.bind(("127.0.0.1", first.getsockname()[1] + 1))
            sockets = [first, second]
        except OSError:
            first.close()
            second.close()
    print(first.getsockname()[1], flush=True)
    sys.stdin.readline()
    target = ("127.0.0.1", host_port)
    sent = 0
    start = time.monotonic()
    end = start + seconds
    tick = start
    while True:
        now = time.monotonic()
        if now >= end:
            break
        tick += 0.001
        time.sleep(max(0.0, tick - now))
        due = int(rate * (time.monotonic() - start))
        while sent < due:
            sockets[sent % channels].sendto(RECORD, target)
            sent += 1
    print(sent, flush=True)


class Sender:
    """A sender process, started and waiting until go()."""

    def __init__(self, host_port: int, rate: float, seconds: float, channels: int) -> None:
        self.process = subprocess.Popen(
            [sys.executable, __file__, "--send", str(host_port), str(rate), str(seconds), str(channels)],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
        )
        self.device_port = int(self.process.stdout.readline())
        self.sent = None

    def go(self) -> None:
        self.process.stdin.write("go\n")
        self.process.stdin.flush()
        threading.Thread(target=self._wait, daemon=True).start()

    def _wait(self) -> None:
        self.sent = int(self.process.stdout.readline())
        self.process.wait()


def free_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("0.0.0.0", 0))
        return probe.getsockname()[1]


class Count:
    """Messages taken by one reader."""

    def __init__(self) -> None:
        self.messages = 0


def bare_socket(host_port: int) -> socket.socket:
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.setsockopt(socket.SOL_SOCKET, 33, RECEIVE_BUFFER)  # SO_RCVBUFFORCE
    except OSError:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, RECEIVE_BUFFER)
    sock.bind(("0.0.0.0", host_port))
    return sock


def backlog_rate(open_reader) -> float:
    """Messages a second taken by the reader that open_reader(host port,
    device port) gives from BACKLOG waiting datagrams."""
    host_port = free_port()
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as gateway:
        gateway.bind(("127.0.0.1", 0))
        take, close = open_reader(host_port, gateway.getsockname()[1])
        for _ in range(BACKLOG):
            gateway.sendto(RECORD, ("127.0.0.1", host_port))
    start = time.perf_counter()
    for _ in range(BACKLOG):
        take()
    rate = BACKLOG / (time.perf_counter() - start)
    close()
    return rate


def best_backlog_rates(tries: int) -> Tuple[float, float]:
    """The best backlog rates of the bus and of the bare loop, measured by
    turns, so that a busy spell of the shared machine falls on both alike."""
    bus = bare = 0.0
    for _ in range(tries):
        bus = max(bus, backlog_rate(bus_reader))
        bare = max(bare, backlog_rate(bare_reader))
    return bus, bare


def bare_reader(host_port: int, _device_port: int):
    sock = bare_socket(host_port)
    return (lambda: sock.recvfrom(13000)), sock.close


def bus_reader(host_port: int, device_port: int):
    bus = can.Bus(interface="ferrix", channel=f"127.0.0.1:{device_port}/can0", host_port=host_port)
    return (lambda: bus.recv(QUIET)), bus.shutdown


def bare_loop(sock: socket.socket, sender: Sender, count: Count) -> None:
    """The baseline: recvfrom into the tester's buffer size, counting the
    records of whole-record datagrams."""
    sock.settimeout(QUIET)
    while True:
        try:
            data, _ = sock.recvfrom(13000)
        except socket.timeout:
            if sender.sent is not None:
                return
            continue
        if len(data) % 13 == 0:
            count.messages += len(data) // 13


def bus_loop(bus: can.BusABC, sender: Sender, count: Count) -> None:
    while True:
        message = bus.recv(QUIET)
        if message is None:
            if sender.sent is not None:
                return
            continue
        count.messages += 1


def bare_trial(rate: float, seconds: float, channels: int):
    host_port = free_port()
    sender = Sender(host_port, rate, seconds, channels)
    sock = bare_socket(host_port)
    count = Count()
    sender.go()
    bare_loop(sock, sender, count)
    sock.close()
    return sender.sent, [count]


def bus_trial(rate: float, seconds: float, channels: int):
    host_port = free_port()
    sender = Sender(host_port, rate, seconds, channels)
    buses = [
        can.Bus(interface="ferrix", channel=f"127.0.0.1:{sender.device_port}/can{number}", host_port=host_port)
        for number in range(channels)
    ]
    counts = [Count() for _ in buses]
    readers = [threading.Thread(target=bus_loop, args=(bus, sender, count)) for bus, count in zip(buses, counts)]
    sender.go()
    for reader in readers:
        reader.start()
    for reader in readers:
        reader.join()
    for bus in buses:
        bus.shutdown()
    return sender.sent, counts


def highest_lossless(trial, seconds: float):
    """The highest offered rate at which nothing is lost: climbed on a ladder
    of rates, then narrowed by halving the gap between the last lossless rung
    and the first lossy one. A rung is lossless when one of two tries loses
    nothing, so that a stall of the shared machine does not end the climb.
    Also whether any try lost: a side that never did is held back by the
    sender, which shares the machine with it."""
    best = 0.0
    loss_seen = False

    def lossless(rate: float) -> bool:
        nonlocal best, loss_seen
        for _ in range(2):
            sent, counts = trial(rate, seconds, 1)
            if sum(count.messages for count in counts) >= sent:
                best = max(best, sent / seconds)
                return True
            loss_seen = True
        return False

    good = bad = 0.0
    for rate in (20e3, 42.5e3, 60e3, 80e3, 100e3, 120e3, 140e3, 170e3, 200e3, 240e3, 280e3):
        if not lossless(rate):
            bad = rate
            break
        good = rate
    for _ in range(3):
        if not (good and bad):
            break
        middle = (good + bad) / 2
        if lossless(middle):
            good = middle
        else:
            bad = middle
    return best, loss_seen


def line(name, value, baseline, unit, goal, ratio=True, note=""):
    shown = f"{value / baseline:.2f}" if ratio and baseline > 0 else "-"
    print(f"{name:<46} {value:14.2f} {baseline:14.2f} {shown:>8}  {unit:<10} {goal:<14} {note}", flush=True)


def main() -> None:
    quick = "--quick" in sys.argv
    print(f"{'figure':<46} {'corvane':>14} {'baseline':>14} {'ratio':>8}  {'unit':<10} {'goal':<14}", flush=True)

    tries = 2 if quick else 5
    line("p1. Bus.recv from a backlog, 1 record/datagram", *best_backlog_rates(tries), "msgs/s", "ratio >= 0.5",
         note=f"best of {tries} x {BACKLOG}, by turns")

    step = 0.5 if quick else 3.0
    bus_best, bus_lossy = highest_lossless(bus_trial, step)
    bare_best, bare_lossy = highest_lossless(bare_trial, step)
    unlimited = [side for side, lossy in (("corvane", bus_lossy), ("baseline", bare_lossy)) if not lossy]
    note = " and ".join(unlimited) + " lost nothing on any rung: the sender's top rate" if unlimited else ""
    line("p2. lossless Bus.recv, 1 record/datagram", bus_best, bare_best, "msgs/s", "ratio >= 0.5", note=note)

    soak = 3.0 if quick else 10.0
    bus_sent, bus_counts = bus_trial(LOAD, soak, 2)
    bare_sent, bare_counts = bare_trial(LOAD, soak, 2)
    taken = sum(count.messages for count in bus_counts)
    line(f"p3. lost at {LOAD:.0f} frames/s for {soak:.0f} s, 2 buses", bus_sent - taken,
         bare_sent - bare_counts[0].messages, "frames", "0", ratio=False,
         note=f"of {bus_sent} sent; CAN0 {bus_counts[0].messages}, CAN1 {bus_counts[1].messages} taken")


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "--send":
        send(int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]))
    else:
        main()
