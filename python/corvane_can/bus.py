# SPDX-License-Identifier: GPL-3.0-or-later
"""The python-can bus of one channel of a FERRIX-I/II gateway."""

import logging
from typing import Any, Optional, Tuple

import can

from . import config, endpoint, records
from .channel import DEFAULT_HOST_PORT, Channel, parse_address, parse_channel, parse_flag, parse_port

log = logging.getLogger(__name__)


class FerrixBus(can.BusABC):
    """One CAN channel of a gateway, as python-can's interface ``ferrix``.

    :param channel: ``ADDRESS[:DEVICE_PORT]/can0`` or ``/can1``: the
        gateway's IPv4 address, its CAN0 port (4000 when left out; CAN1 is
        that port + 1) and the channel.
    :param host_port: the local UDP port the gateway sends its traffic to.
    :param bind_address: the local IPv4 address to listen on; every address
        when left out.
    :param can_filters: python-can's filters, applied as messages are taken.
    :param bitrate: the channel's bit rate, written into the gateway's
        settings (as BTR0 and BTR1) only where they differ, since each write
        rewrites its stored settings and restarts its controller; a rate its
        16 MHz controller cannot make exactly raises ValueError, a gateway
        that does not answer or keep it can.CanInitializationError. Left out,
        nothing is sent to the configuration port.
    :param config_port: the gateway's configuration port.
    :param receive_own_messages: whether the bus receives what it sends.

    Every bus of this process on the same host port shares one socket, and
    what one sends on a channel the others on that channel receive, marked
    ``is_rx=False`` as python-can's socketcan bus marks the host's own
    frames; the sender too when it asked for its own messages. The gateway
    carries classic CAN only: ``fd=True`` and ``data_bitrate`` raise
    can.CanInterfaceNotImplementedError, and sending a frame it cannot carry
    (more than 8 data bytes, flexible data rate, an error frame) raises
    can.CanOperationError. Other keywords are logged and ignored.
    """

    def __init__(
        self,
        channel: Any,
        can_filters: Optional[can.typechecking.CanFilters] = None,
        host_port: Any = DEFAULT_HOST_PORT,
        bind_address: str = "0.0.0.0",
        bitrate: Optional[int] = None,
        config_port: Any = config.DEFAULT_CONFIG_PORT,
        receive_own_messages: Any = False,
        fd: Any = False,
        data_bitrate: Optional[int] = None,
        **kwargs: object,
    ) -> None:
        self._inbox: Optional[endpoint.Inbox] = None
        if parse_flag(fd, "fd") or data_bitrate is not None:
            raise can.CanInterfaceNotImplementedError(
                "the gateway carries classic CAN frames only, not flexible data rate"
            )
        gateway = parse_channel(channel)
        port = parse_port(host_port, "host_port")
        local = parse_address(bind_address, "bind_address")
        self._receive_own = parse_flag(receive_own_messages, "receive_own_messages")
        if kwargs:
            log.info(
                "%s ignores %s: the ferrix interface has no such option",
                channel,
                ", ".join(f"{key}={value!r}" for key, value in kwargs.items()),
            )
        if bitrate is not None:
            _write_bitrate(gateway, bitrate, parse_port(config_port, "config_port"), local, port)
        self.channel = channel
        self.channel_info = (
            f"FERRIX gateway {gateway.address} CAN{gateway.number} at port {gateway.port},"
            f" host port {port}"
        )
        self._destination: Tuple[str, int] = (gateway.address, gateway.port)
        self._endpoint, self._inbox = endpoint.open_inbox(local, port, gateway, channel)
        super().__init__(channel, can_filters=can_filters, **kwargs)

    def send(self, msg: can.Message, timeout: Optional[float] = None) -> None:
        record = records.message_record(msg)
        inbox = self._inbox
        if inbox is None:
            raise can.CanOperationError(f"{self.channel} is shut down")
        try:
            self._endpoint.send(record, self._destination, inbox, self._receive_own)
        except OSError as error:
            raise can.CanOperationError(
                f"cannot send to {self._destination[0]}:{self._destination[1]}: {error.strerror}"
            ) from error

    def _recv_internal(self, timeout: Optional[float]) -> Tuple[Optional[can.Message], bool]:
        if self._inbox is None:
            raise can.CanOperationError(f"{self.channel} is shut down")
        return self._endpoint.receive(self._inbox, timeout), False

    def shutdown(self) -> None:
        super().shutdown()
        if self._inbox is not None:
            inbox, self._inbox = self._inbox, None
            endpoint.close_inbox(self._endpoint, inbox)


def _write_bitrate(gateway: Channel, bitrate: object, config_port: int, local: str, host_port: int) -> None:
    """Makes the gateway's timing of the channel bitrate's. The exchange
    listens at the host port, where a gateway answers whatever port a request
    came from, unless a bus of this process holds it; then at a free port,
    which serves a gateway that answers the sender."""
    timing = config.timing_for_bitrate(bitrate)
    listen = 0 if endpoint.in_use(local, host_port) else host_port
    try:
        with config.ConfigClient((gateway.address, config_port), local, listen) as client:
            config.write_timing(client, gateway.number, timing)
    except config.ConfigError as error:
        raise can.CanInitializationError(f"setting the bit rate of CAN{gateway.number}: {error}") from error
