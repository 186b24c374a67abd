# SPDX-License-Identifier: GPL-3.0-or-later
"""Taking a batch of datagrams off a socket: each datagram's payload, the
kernel's time of its arrival and its source.

Where the C library has recvmmsg (Linux), a batch is one system call into
buffers made once; elsewhere it is one recvmsg call a datagram. A source is
the first eight bytes of its IPv4 socket address (family, port, address), as
source_key gives them, so that telling sources apart costs no conversion.
"""

import contextlib
import ctypes
import errno
import os
import socket
import struct
import time
from typing import List, Tuple

Datagram = Tuple[bytes, float, bytes]  # payload, receive time, source key

# Linux's number, which the socket module does not name.
SO_TIMESTAMPNS = 35
_TIMESPEC = struct.Struct("@ll")
_ANCILLARY = socket.CMSG_SPACE(_TIMESPEC.size)
# A control message holding a time stamp: cmsg_len, cmsg_level, cmsg_type and
# the timespec, which follows the head at its natural alignment.
_STAMP = struct.Struct("@Niill")
_KEY_SIZE = 8
_FAMILY = struct.pack("=H", socket.AF_INET)


def source_key(address: str, port: int) -> bytes:
    """The key of the IPv4 source address:port."""
    return _FAMILY + struct.pack("!H", port) + socket.inet_aton(address)


def reader(sock: socket.socket, batch: int, size: int):
    """What takes up to batch datagrams of up to size bytes off sock, without
    waiting: a callable giving a list of Datagram."""
    if _recvmmsg is not None:
        return BatchReader(sock, batch, size).read
    return OneByOneReader(sock, batch, size).read


class OneByOneReader:
    """recvmsg, a datagram a call."""

    def __init__(self, sock: socket.socket, batch: int, size: int) -> None:
        self._socket = sock
        self._batch = batch
        self._size = size

    def read(self) -> List[Datagram]:
        got: List[Datagram] = []
        with contextlib.suppress(BlockingIOError):
            while len(got) < self._batch:
                payload, ancillary, _, source = self._socket.recvmsg(self._size, _ANCILLARY, socket.MSG_DONTWAIT)
                got.append((payload, _receive_time(ancillary), source_key(*source)))
        return got


def _receive_time(ancillary: list) -> float:
    for level, kind, data in ancillary:
        if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
            seconds, nanoseconds = _TIMESPEC.unpack(data)
            return seconds + nanoseconds * 1e-9
    return time.time()


class _IoVec(ctypes.Structure):
    _fields_ = [("base", ctypes.c_void_p), ("length", ctypes.c_size_t)]


class _MsgHdr(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_void_p),
        ("namelen", ctypes.c_uint32),
        ("iov", ctypes.c_void_p),
        ("iovlen", ctypes.c_size_t),
        ("control", ctypes.c_void_p),
        ("controllen", ctypes.c_size_t),
        ("flags", ctypes.c_int),
    ]


class _MMsgHdr(ctypes.Structure):
    _fields_ = [("header", _MsgHdr), ("length", ctypes.c_uint)]


class _SockAddrIn(ctypes.Structure):
    _fields_ = [
        ("family", ctypes.c_ushort),
        ("port", ctypes.c_uint16),
        ("address", ctypes.c_uint32),
        ("zero", ctypes.c_char * 8),
    ]


_HEADER_SIZE = ctypes.sizeof(_MMsgHdr)
# The length the kernel wrote into a slot's header, and the rest skipped.
_SLOT_LENGTH = struct.Struct(
    f"={_MMsgHdr.length.offset}xI{_HEADER_SIZE - _MMsgHdr.length.offset - ctypes.sizeof(ctypes.c_uint)}x"
)
_NAME_SIZE = ctypes.sizeof(_SockAddrIn)


def _load_recvmmsg():
    # Time stamps are read where the head of a control message ends, one
    # control buffer a slot.
    if socket.CMSG_LEN(0) != struct.calcsize("@Nii") or _STAMP.size != _ANCILLARY:
        return None
    with contextlib.suppress(OSError, AttributeError):
        function = ctypes.CDLL(None, use_errno=True).recvmmsg
        function.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_void_p]
        function.restype = ctypes.c_int
        return function
    return None


_recvmmsg = _load_recvmmsg()


class BatchReader:
    """recvmmsg into one buffer of batch slots. The kernel rewrites each
    header's name and control lengths, so a pristine copy of the headers is
    put back before every call."""

    def __init__(self, sock: socket.socket, batch: int, size: int) -> None:
        self._socket = sock
        self._batch = batch
        self._size = size
        self._payloads = ctypes.create_string_buffer(batch * size)
        self._names = ctypes.create_string_buffer(batch * _NAME_SIZE)
        self._controls = ctypes.create_string_buffer(batch * _ANCILLARY)
        self._vectors = (_IoVec * batch)()
        self._headers = (_MMsgHdr * batch)()
        for slot in range(batch):
            self._vectors[slot].base = ctypes.addressof(self._payloads) + slot * size
            self._vectors[slot].length = size
            header = self._headers[slot].header
            header.name = ctypes.addressof(self._names) + slot * _NAME_SIZE
            header.namelen = _NAME_SIZE
            header.iov = ctypes.addressof(self._vectors[slot])
            header.iovlen = 1
            header.control = ctypes.addressof(self._controls) + slot * _ANCILLARY
            header.controllen = _ANCILLARY
        self._pristine = ctypes.create_string_buffer(bytes(self._headers), ctypes.sizeof(self._headers))
        self._payload_view = memoryview(self._payloads)
        self._name_view = memoryview(self._names)
        self._control_view = memoryview(self._controls)
        self._header_view = memoryview(self._headers).cast("B")

    def read(self) -> List[Datagram]:
        ctypes.memmove(self._headers, self._pristine, ctypes.sizeof(self._headers))
        # A slot whose datagram came without a time stamp then reads none.
        ctypes.memset(self._controls, 0, ctypes.sizeof(self._controls))
        count = _recvmmsg(self._socket.fileno(), self._headers, self._batch, socket.MSG_DONTWAIT, None)
        if count < 0:
            error = ctypes.get_errno()
            if error in (errno.EAGAIN, errno.EWOULDBLOCK, errno.EINTR):
                return []
            raise OSError(error, os.strerror(error))
        payloads, names, size = self._payload_view, self._name_view, self._size
        got: List[Datagram] = []
        for slot, ((length,), (_, level, kind, seconds, nanoseconds)) in enumerate(
            zip(
                _SLOT_LENGTH.iter_unpack(self._header_view[: count * _HEADER_SIZE]),
                _STAMP.iter_unpack(self._control_view[: count * _ANCILLARY]),
            )
        ):
            stamped = level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS
            start = slot * size
            name = slot * _NAME_SIZE
            got.append(
                (
                    bytes(payloads[start : start + length]),
                    seconds + nanoseconds * 1e-9 if stamped else time.time(),
                    bytes(names[name : name + _KEY_SIZE]),
                )
            )
        return got
