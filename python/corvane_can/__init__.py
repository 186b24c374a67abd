# SPDX-License-Identifier: GPL-3.0-or-later
"""python-can interface ``ferrix``: the CAN channels of a FERRIX-I/II gateway."""

from .bus import FerrixBus

__all__ = ["FerrixBus"]
