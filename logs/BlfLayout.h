// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The layout of a BLF file, as the common analysis tools write it: a file
// header, then objects, each "LOBJ" and a header, most of them inside
// LOG_CONTAINER objects whose data (zlib-compressed or stored) is itself a
// stream of objects, which may run on from one container into the next.
// Every number is little-endian.
namespace logs::blf {

constexpr char FileSignature[4] = {'L', 'O', 'G', 'G'};
constexpr char ObjectSignature[4] = {'L', 'O', 'B', 'J'};

constexpr std::size_t FileHeaderSize = 144; // as written; the fields fill the first 72
constexpr std::size_t FileHeaderFields = 72;

// signature, header size (u16), header version (u16), object size (u32,
// header included), object type (u32)
constexpr std::size_t BaseHeaderSize = 16;
// Version 1 adds flags (u32), client index (u16), object version (u16),
// time stamp (u64); version 2 the flags, time stamp status (u8), a
// reserved byte, object version (u16), time stamp, original time stamp.
// Flags and time stamp lie at the same places in both.
constexpr std::size_t HeaderV1Size = 32;
constexpr std::size_t HeaderV2Size = 40;
constexpr std::size_t FlagsAt = 16;
constexpr std::size_t TimeStampAt = 24;
// A container's base header, then compression method (u16), reserved,
// uncompressed size (u32), reserved: 32 bytes before its data.
constexpr std::size_t ContainerHeaderSize = 32;

enum ObjectType : std::uint32_t {
    CanMessage = 1,
    CanError = 2,
    LogContainer = 10,
    CanErrorExt = 73,
    CanMessage2 = 86,
    CanFdMessage = 100,
    CanFdMessage64 = 101,
    CanFdError64 = 104,
};

enum Compression : std::uint16_t { Stored = 0, Zlib = 2 };

// Object flags: the unit of the time stamp.
constexpr std::uint32_t TimeTenMicros = 1;
constexpr std::uint32_t TimeOneNanos = 2;

constexpr std::uint32_t ExtendedId = 0x80000000; // in every identifier field
constexpr std::uint8_t Transmitted = 0x01;        // CAN_MESSAGE's and CAN_FD_MESSAGE's flags
constexpr std::uint8_t RemoteFrame = 0x80;
constexpr std::uint8_t FdEdl = 0x01; // CAN_FD_MESSAGE's FD flags
constexpr std::uint8_t FdBrs = 0x02;
constexpr std::uint8_t FdEsi = 0x04;
constexpr std::uint32_t Fd64Remote = 0x0010; // CAN_FD_MESSAGE_64's flags
constexpr std::uint32_t Fd64Edl = 0x1000;
constexpr std::uint32_t Fd64Brs = 0x2000;
constexpr std::uint32_t Fd64Esi = 0x4000;
constexpr std::uint16_t FdErrorEsi = 0x20; // CAN_FD_ERROR_64's extended flags
constexpr std::uint16_t FdErrorBrs = 0x40;
constexpr std::uint16_t FdErrorEdl = 0x80;

inline std::uint16_t Load16(const char *at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(at);
    return std::uint16_t(b[0] | (b[1] << 8));
}

inline std::uint32_t Load32(const char *at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(at);
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
           (std::uint32_t(b[3]) << 24);
}

inline std::uint64_t Load64(const char *at) { return Load32(at) | (std::uint64_t(Load32(at + 4)) << 32); }

inline void Store16(char *at, std::uint16_t value)
{
    at[0] = char(value & 0xFF);
    at[1] = char(value >> 8);
}

inline void Store32(char *at, std::uint32_t value)
{
    Store16(at, std::uint16_t(value & 0xFFFF));
    Store16(at + 2, std::uint16_t(value >> 16));
}

inline void Store64(char *at, std::uint64_t value)
{
    Store32(at, std::uint32_t(value & 0xFFFFFFFF));
    Store32(at + 4, std::uint32_t(value >> 32));
}

} // namespace logs::blf
