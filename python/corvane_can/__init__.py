"""python-can interface ``ferrix``: the CAN channels of a FERRIX-I/II gateway."""

from .bus import FerrixBus

__all__ = ["FerrixBus"]
