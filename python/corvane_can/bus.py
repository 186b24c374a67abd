"""The python-can bus of one channel of a FERRIX-I/II gateway."""

from typing import Any, Optional, Tuple

import can

from . import endpoint, records
from .channel import DEFAULT_HOST_PORT, parse_address, parse_channel, parse_port


class FerrixBus(can.BusABC):
    """One CAN channel of a gateway, as python-can's interface ``ferrix``.

    :param channel: ``ADDRESS[:DEVICE_PORT]/can0`` or ``/can1``: the
        gateway's IPv4 address, its CAN0 port (4000 when left out; CAN1 is
        that port + 1) and the channel.
    :param host_port: the local UDP port the gateway sends its traffic to.
    :param bind_address: the local IPv4 address to listen on; every address
        when left out.
    :param can_filters: python-can's filters, applied as messages are taken.

    Every bus of this process on the same host port shares one socket.
    Sending a frame the gateway cannot carry (more than 8 data bytes,
    flexible data rate, an error frame) raises can.CanOperationError.
    """

    def __init__(
        self,
        channel: Any,
        can_filters: Optional[can.typechecking.CanFilters] = None,
        host_port: Any = DEFAULT_HOST_PORT,
        bind_address: str = "0.0.0.0",
        **kwargs: object,
    ) -> None:
        self._inbox: Optional[endpoint.Inbox] = None
        gateway = parse_channel(channel)
        port = parse_port(host_port, "host_port")
        local = parse_address(bind_address, "bind_address")
        self.channel = channel
        self.channel_info = (
            f"FERRIX gateway {gateway.address} CAN{gateway.number} at port {gateway.port},"
            f" host port {port}"
        )
        self._destination: Tuple[str, int] = (gateway.address, gateway.port)
        self._endpoint, self._inbox = endpoint.open_inbox(local, port, self._destination, channel)
        super().__init__(channel, can_filters=can_filters, **kwargs)

    def send(self, msg: can.Message, timeout: Optional[float] = None) -> None:
        record = records.message_record(msg)
        if self._inbox is None:
            raise can.CanOperationError(f"{self.channel} is shut down")
        try:
            self._endpoint.send(record, self._destination)
        except OSError as error:
            raise can.CanOperationError(
                f"cannot send to {self._destination[0]}:{self._destination[1]}: {error.strerror}"
            ) from None

    def _recv_internal(self, timeout: Optional[float]) -> Tuple[Optional[can.Message], bool]:
        if self._inbox is None:
            raise can.CanOperationError(f"{self.channel} is shut down")
        return self._endpoint.receive(self._inbox, timeout), False

    def shutdown(self) -> None:
        super().shutdown()
        if self._inbox is not None:
            inbox, self._inbox = self._inbox, None
            endpoint.close_inbox(self._endpoint, inbox)

