# SPDX-License-Identifier: GPL-3.0-or-later
"""Channel strings (ADDRESS[:DEVICE_PORT]/can0 or /can1) and the other
options of a bus."""

import ipaddress
import re
from typing import NamedTuple

DEFAULT_DEVICE_PORT = 4000
DEFAULT_HOST_PORT = 4800

_FORM = re.compile(r"(?P<address>[^:/]*)(?::(?P<port>[0-9]{1,5}))?/can(?P<channel>[01])")
_EXPECTED = (
    "ADDRESS[:DEVICE_PORT]/can0 or /can1 with an IPv4 address and a device port "
    "from 1 to 65534, such as 192.168.0.101/can0 or 192.168.0.101:4000/can1"
)


class Channel(NamedTuple):
    """One CAN channel of one gateway."""

    address: str
    device_port: int
    number: int  # 0 for CAN0, 1 for CAN1

    @property
    def port(self) -> int:
        """The gateway's UDP port of this channel: CAN1 is the device port + 1."""
        return self.device_port + self.number

    @property
    def gateway(self) -> str:
        """The gateway's address and device port, "192.168.0.101:4000"."""
        return f"{self.address}:{self.device_port}"

    def overlaps(self, other: "Channel") -> bool:
        """Whether other is a channel of another gateway at the same address
        with a channel port of this one's gateway (one's CAN1 the other's
        CAN0), so that their datagrams, told apart by their source alone,
        could not be."""
        return (
            self.address == other.address
            and self.device_port != other.device_port
            and abs(self.device_port - other.device_port) <= 1
        )


def parse_channel(text: object) -> Channel:
    """The channel text names; ValueError saying the expected form otherwise."""
    match = _FORM.fullmatch(text) if isinstance(text, str) else None
    if match is None:
        raise ValueError(f"channel {text!r} is not {_EXPECTED}")
    try:
        address = str(ipaddress.IPv4Address(match["address"]))
    except ValueError as error:
        raise ValueError(f"channel {text!r}: {match['address']!r} is no IPv4 address; {_EXPECTED}") from error
    device_port = int(match["port"]) if match["port"] else DEFAULT_DEVICE_PORT
    # The gateway's CAN1 is at device port + 1, so 65535 leaves no port for it.
    if not 1 <= device_port <= 65534:
        raise ValueError(f"channel {text!r}: device port {device_port} is not from 1 to 65534")
    return Channel(address, device_port, int(match["channel"]))


def parse_address(text: object, name: str) -> str:
    """An IPv4 address in dotted form; ValueError otherwise."""
    try:
        if isinstance(text, str):
            return str(ipaddress.IPv4Address(text))
    except ValueError:
        pass
    raise ValueError(f"{name} {text!r} is not an IPv4 address")


def parse_port(value: object, name: str) -> int:
    """A UDP port given as a number or a decimal text (as python-can's
    configuration files give it); ValueError otherwise."""
    try:
        port = int(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        port = 0
    if isinstance(value, (bool, float)) or not 1 <= port <= 65535:
        raise ValueError(f"{name} {value!r} is not a UDP port from 1 to 65535")
    return port


def parse_flag(value: object, name: str) -> bool:
    """A yes or no given as a bool or, as python-can's configuration files
    give it, as a text: 1, 0, true or false in any case; ValueError otherwise."""
    if isinstance(value, bool):
        return value
    text = str(value).strip().lower() if isinstance(value, (str, int)) else None
    if text in ("1", "true"):
        return True
    if text in ("0", "false"):
        return False
    raise ValueError(f"{name} {value!r} is neither true nor false")
