# SPDX-License-Identifier: GPL-3.0-or-later
"""The gateway's configuration service, as far as a bus needs it: reading
the 44-byte settings record and writing a channel's bus timing into it.

The host sends CC DD and the gateway answers with its record and its MAC
address; the host sends AA BB and a record and the gateway takes it,
acknowledging nothing, so a write is read back to see what was kept.
"""

import logging
import select
import socket
import time
from typing import Optional, Tuple

log = logging.getLogger(__name__)

DEFAULT_CONFIG_PORT = 3000
RECORD_SIZE = 44
_READ_REQUEST = b"\xcc\xdd"
_WRITE_MARKER = b"\xaa\xbb"
_REPLY_SIZE = RECORD_SIZE + 6
# BTR0 of CAN0 and of CAN1 in the record; BTR1 follows each.
_TIMING_OFFSET = (29, 41)

# The registers customary for the common rates on the gateway's SJA1000 with
# its 16 MHz crystal, where a time quantum is BRP x 125 ns.
_CUSTOMARY = {
    1000000: (0x00, 0x14),
    800000: (0x00, 0x16),
    500000: (0x00, 0x1C),
    250000: (0x01, 0x1C),
    125000: (0x03, 0x1C),
    100000: (0x04, 0x1C),
    50000: (0x09, 0x1C),
    20000: (0x18, 0x1C),
    10000: (0x31, 0x1C),
    5000: (0xBF, 0xFF),
}
_QUANTA_PER_SECOND = 8_000_000


class ConfigError(Exception):
    """A failed exchange; the message names what failed and where."""


def timing_for_bitrate(bitrate: object) -> Tuple[int, int]:
    """BTR0 and BTR1 that make bitrate (bit/s) exactly, as the plugin and the
    bridge choose them: the customary values of the common rates, otherwise
    the most quanta a bit can have (8 to 25), sampled nearest 87.5 %.
    ValueError for a rate no setting makes."""
    rate = bitrate if isinstance(bitrate, int) and not isinstance(bitrate, bool) else 0
    if rate in _CUSTOMARY:
        return _CUSTOMARY[rate]
    for quanta in range(25, 7, -1):
        per_prescaler = rate * quanta
        if per_prescaler <= 0 or _QUANTA_PER_SECOND % per_prescaler or _QUANTA_PER_SECOND // per_prescaler > 64:
            continue
        prescaler = _QUANTA_PER_SECOND // per_prescaler
        tseg2 = (quanta + 4) // 8
        tseg1 = quanta - 1 - tseg2
        if tseg1 > 16:
            tseg1, tseg2 = 16, quanta - 17
        return prescaler - 1, (tseg2 - 1) << 4 | (tseg1 - 1)
    raise ValueError(f"bitrate {bitrate!r}: the gateway's 16 MHz controller cannot make it exactly")


class ConfigClient:
    """A socket at bind_address:listen_port (0: any free port) that asks the
    service at gateway; each exchange gives up after timeout seconds, in which
    attempts requests go out evenly spaced."""

    def __init__(
        self, gateway: Tuple[str, int], bind_address: str, listen_port: int, timeout: float = 1.0, attempts: int = 3
    ) -> None:
        self._gateway = gateway
        self._timeout = timeout
        self._attempts = attempts
        self._socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            self._socket.bind((bind_address, listen_port))
        except OSError as error:
            self._socket.close()
            raise ConfigError(f"cannot bind {bind_address}:{listen_port}: {error.strerror}") from error

    def close(self) -> None:
        self._socket.close()

    def __enter__(self) -> "ConfigClient":
        return self

    def __exit__(self, *_: object) -> None:
        self.close()

    def text(self) -> str:
        return f"{self._gateway[0]}:{self._gateway[1]}"

    def read(self) -> bytes:
        """The gateway's record."""
        self._drain()
        start = time.monotonic()
        for sent in range(1, self._attempts + 1):
            self._send(_READ_REQUEST)
            record = self._await_reply(start + self._timeout * sent / self._attempts)
            if record is not None:
                return record
        raise ConfigError(
            f"no reply from {self.text()} within {self._timeout * 1000:.0f} ms"
            f" ({self._attempts} read requests from port {self._socket.getsockname()[1]})"
        )

    def write(self, record: bytes) -> bytes:
        """Sends record, sending it again while the record read back differs,
        up to attempts writes; the last record read back."""
        kept = b""
        for _ in range(self._attempts):
            self._send(_WRITE_MARKER + record)
            kept = self.read()
            if kept == record:
                break
        return kept

    def _send(self, datagram: bytes) -> None:
        try:
            self._socket.sendto(datagram, self._gateway)
        except OSError as error:
            raise ConfigError(f"cannot send to {self.text()}: {error.strerror}") from error

    def _drain(self) -> None:
        # A late answer to an earlier exchange must not pass for this one's.
        self._socket.setblocking(False)
        try:
            while True:
                self._socket.recv(65536)
        except BlockingIOError:
            pass
        finally:
            self._socket.setblocking(True)

    def _await_reply(self, until: float) -> Optional[bytes]:
        while True:
            left = until - time.monotonic()
            if left <= 0 or not select.select([self._socket], [], [], left)[0]:
                return None
            try:
                payload, source = self._socket.recvfrom(65536)
            except OSError as error:
                raise ConfigError(
                    f"cannot receive at port {self._socket.getsockname()[1]}: {error.strerror}"
                ) from error
            # The port may also take the gateway's CAN traffic: only a whole
            # reply from the service counts.
            if source == self._gateway and len(payload) >= _REPLY_SIZE:
                return payload[:RECORD_SIZE]


def write_timing(client: ConfigClient, channel: int, timing: Tuple[int, int]) -> bool:
    """Makes the channel's BTR0 and BTR1 in the gateway timing, every other
    setting as read: written only where they differ, since each write
    rewrites the gateway's stored settings and restarts its controller.
    True when it wrote."""
    record = client.read()
    offset = _TIMING_OFFSET[channel]
    if tuple(record[offset : offset + 2]) == timing:
        log.debug("CAN%d of %s already has BTR0 %02X BTR1 %02X", channel, client.text(), *timing)
        return False
    wanted = record[:offset] + bytes(timing) + record[offset + 2 :]
    if client.write(wanted) != wanted:
        raise ConfigError(f"the gateway at {client.text()} did not keep the bit rate of CAN{channel}")
    log.info("wrote BTR0 %02X BTR1 %02X into CAN%d of %s", *timing, channel, client.text())
    return True
