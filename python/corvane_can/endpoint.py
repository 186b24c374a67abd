# SPDX-License-Identifier: GPL-3.0-or-later
"""The UDP socket of one host port, shared by every bus of this process that
listens there.

The gateway sends both channels to one host port and distinguishes them by its
source port, so the buses of both channels must read one socket. There is no
receive thread: a bus whose inbox is empty becomes the reader, one at a time,
reads what has arrived and files every datagram into the inbox of the bus it
belongs to, waking that bus. A bus that finds another bus reading waits for
the reader to file its frames, or to stop reading.

What one bus sends on a channel reaches the other buses of this process on
that channel, as the sockets on one SocketCAN interface receive each other's
frames.
"""

import collections
import contextlib
import select
import socket
import threading
import time
from typing import Deque, Dict, List, Optional, Tuple

import can

from . import batches, records
from .channel import Channel

# Linux's option number, which the socket module does not name.
_SO_RCVBUFFORCE = 33
# A burst waits in the kernel while the buses' threads are descheduled.
_RECEIVE_BUFFER = 8 * 1024 * 1024
# Datagrams taken off the socket in one call, at most.
_BATCH = 64


class Inbox:
    """The messages that arrived for one bus and are not taken yet."""

    def __init__(self, gateway: Channel, channel: str) -> None:
        self.gateway = gateway
        self.key = batches.source_key(gateway.address, gateway.port)
        self.channel = channel
        self.messages: Deque[can.Message] = collections.deque()
        self.closed = False


class Endpoint:
    """One socket bound to bind_address:host_port and the inboxes it feeds."""

    def __init__(self, key: Tuple[str, int]) -> None:
        self.key = key
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            sock.bind(key)
        except OSError as error:
            sock.close()
            raise can.CanInitializationError(
                f"cannot bind host port {key[1]} on {key[0]}: {error.strerror}"
                " (does another program hold the port?)"
            ) from error
        _enlarge_receive_buffer(sock)
        _ask_for_receive_time(sock)
        self._socket = sock
        self._read_batch = batches.reader(sock, _BATCH, records.MAX_DATAGRAM + 1)
        # Written when an inbox closes or a bus sends, so that a reader waiting
        # for its own frames hears of it.
        self._wake_in, self._wake_out = socket.socketpair()
        self._wake_in.setblocking(False)
        self._wake_out.setblocking(False)
        self._poll = select.poll()
        self._poll.register(sock, select.POLLIN)
        self._poll.register(self._wake_in, select.POLLIN)
        self._condition = threading.Condition()
        self._reading = False
        self._inboxes: Dict[bytes, List[Inbox]] = {}  # by source key

    def open_inbox(self, gateway: Channel, channel: str) -> Inbox:
        """An inbox for the datagrams of gateway's channel; refused, naming
        both, when another bus's gateway shares a port with it."""
        inbox = Inbox(gateway, channel)
        with self._condition:
            for other in (other for fed in self._inboxes.values() for other in fed):
                if other.gateway.overlaps(gateway):
                    raise can.CanInitializationError(
                        f"{other.channel!r} and {channel!r} name the gateways at {other.gateway.gateway} and"
                        f" {gateway.gateway}, which share a port, so host port {self.key[1]} cannot tell their"
                        " frames apart; give one of them device ports of its own"
                    )
            self._inboxes.setdefault(inbox.key, []).append(inbox)
        return inbox

    def close_inbox(self, inbox: Inbox) -> bool:
        """Closes inbox; when it was the last, waits for the reader to leave,
        closes the socket and gives True."""
        with self._condition:
            fed = self._inboxes[inbox.key]
            fed.remove(inbox)
            if not fed:
                del self._inboxes[inbox.key]
            inbox.closed = True
            self._wake_reader()
            self._condition.notify_all()
            if self._inboxes:
                return False
            while self._reading:
                self._condition.wait()
        self._socket.close()
        self._wake_in.close()
        self._wake_out.close()
        return True

    def send(self, record: bytes, to: Tuple[str, int], sender: Inbox, receive_own: bool) -> None:
        """Sends record to the gateway's channel port to. Once it went out,
        the other inboxes of that channel take its message, and sender's
        too when receive_own, stamped with the time of the send and marked as
        sent from this host (is_rx False), as python-can's socketcan bus
        marks the frames of the host's sockets."""
        self._socket.sendto(record, to)
        sent_at = time.time()
        with self._condition:
            receivers = [inbox for inbox in self._inboxes.get(sender.key, ()) if receive_own or inbox is not sender]
            if not receivers:
                return
            for inbox in receivers:
                inbox.messages.extend(records.messages(record, sent_at, inbox.channel, is_rx=False))
            # A bus waiting behind the reader hears of it when the reader
            # stops reading.
            self._wake_reader()

    def receive(self, inbox: Inbox, timeout: Optional[float]) -> Optional[can.Message]:
        """The next message of inbox, waiting up to timeout seconds (None:
        for ever); None when none came in time."""
        if inbox.messages:
            # python-can has one thread at a time take from a bus, so what
            # is there stays there until taken here.
            return inbox.messages.popleft()
        deadline = None if timeout is None else time.monotonic() + timeout
        have_read = False
        with self._condition:
            while True:
                if inbox.messages:
                    return inbox.messages.popleft()
                if inbox.closed:
                    raise can.CanOperationError(f"{inbox.channel} is shut down")
                left = None if deadline is None else max(0.0, deadline - time.monotonic())
                if left == 0.0 and (have_read or self._reading):
                    return None
                if self._reading:
                    self._condition.wait(left)
                    continue
                self._reading = True
                self._condition.release()
                try:
                    datagrams = self._read(left)
                except OSError as error:
                    raise can.CanOperationError(
                        f"cannot receive at host port {self.key[1]}: {error.strerror}"
                    ) from error
                finally:
                    self._condition.acquire()
                    self._reading = False
                    self._condition.notify_all()
                have_read = True
                self._file(datagrams)

    def _read(self, timeout: Optional[float]) -> List[batches.Datagram]:
        """The datagrams that have arrived within timeout, up to a batch;
        nothing after a timeout or a wake-up."""
        return self._read_batch() if self._wait(timeout) else []

    def _wake_reader(self) -> None:
        """Ends the reader's wait on the socket, so that it looks at its
        inbox again; under the condition's lock."""
        if self._reading:
            # A full pair already holds a wake-up.
            with contextlib.suppress(BlockingIOError):
                self._wake_out.send(b"\0")

    def _wait(self, timeout: Optional[float]) -> bool:
        """True when the socket has a datagram within timeout; False after a
        timeout or a wake-up."""
        events = self._poll.poll(None if timeout is None else timeout * 1000)
        if any(fd == self._wake_in.fileno() for fd, _ in events):
            with contextlib.suppress(BlockingIOError):
                while self._wake_in.recv(64):
                    pass
            return False
        return bool(events)

    def _file(self, datagrams: List[batches.Datagram]) -> None:
        """Puts the messages of every whole run of records from a known
        source into the inboxes of that source; drops everything else."""
        for payload, timestamp, source in datagrams:
            inboxes = self._inboxes.get(source)
            if not inboxes or not records.record_count(len(payload)):
                continue
            for inbox in inboxes:
                inbox.messages.extend(records.messages(payload, timestamp, inbox.channel))


def _enlarge_receive_buffer(sock: socket.socket) -> None:
    # SO_RCVBUFFORCE passes the system's limit where the process may.
    try:
        sock.setsockopt(socket.SOL_SOCKET, _SO_RCVBUFFORCE, _RECEIVE_BUFFER)
    except OSError:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, _RECEIVE_BUFFER)


def _ask_for_receive_time(sock: socket.socket) -> None:
    # Without it every datagram takes the time it is read at.
    with contextlib.suppress(OSError):
        sock.setsockopt(socket.SOL_SOCKET, batches.SO_TIMESTAMPNS, 1)


_registry = threading.Lock()
_endpoints: Dict[Tuple[str, int], Endpoint] = {}


def in_use(bind_address: str, host_port: int) -> bool:
    """Whether a bus of this process listens at bind_address:host_port."""
    with _registry:
        return (bind_address, host_port) in _endpoints


def open_inbox(bind_address: str, host_port: int, gateway: Channel, channel: str) -> Tuple[Endpoint, Inbox]:
    """An inbox for the datagrams of gateway's channel at the host port, on
    the endpoint this process already has there or on a new one."""
    key = (bind_address, host_port)
    with _registry:
        endpoint = _endpoints.get(key)
        if endpoint is None:
            endpoint = Endpoint(key)
            _endpoints[key] = endpoint
        return endpoint, endpoint.open_inbox(gateway, channel)


def close_inbox(endpoint: Endpoint, inbox: Inbox) -> None:
    """Closes inbox, and the endpoint's socket with its last inbox."""
    with _registry:
        if endpoint.close_inbox(inbox):
            del _endpoints[endpoint.key]
