// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfFrames.h"

#include "BlfLayout.h"
#include "Channels.h"

#include <algorithm>
#include <cstring>

namespace logs::blf {
namespace {

// The fixed part of each frame object after the object header.
constexpr std::size_t CanMessageSize = 16;  // channel u16, flags u8, dlc u8, id u32, data[8]
constexpr std::size_t CanErrorSize = 4;     // channel u16, length u16
constexpr std::size_t CanErrorExtSize = 32; // ..., dlc u8 at 10, id u32 at 16, data[8] at 24
constexpr std::size_t CanFdMessageSize = 20; // then data[64]
constexpr std::size_t CanFdMessage64Size = 40;
constexpr std::size_t CanFdError64Size = 44;

constexpr std::uint32_t IdBits = 0x1FFFFFFF;

void AddNanos(LogTime &time, std::uint64_t seconds, std::uint64_t nanos)
{
    time.seconds += std::int64_t(seconds);
    time.nanos += std::uint32_t(nanos);
    if (time.nanos >= 1000000000u) {
        time.nanos -= 1000000000u;
        ++time.seconds;
    }
}

void SetId(LogFrame &frame, std::uint32_t id)
{
    frame.extended = (id & ExtendedId) != 0;
    frame.id = id & IdBits;
}

// The data bytes of a CAN_FD_MESSAGE_64 or CAN_FD_ERROR_64: count of them
// announced, fewer present where the object ends first (or its extra data,
// at extraAt from the object's start, begins), the rest zeros, as the tools
// take them.
void TakeData(std::string_view object, std::size_t at, std::size_t extraAt, std::size_t count, LogFrame &frame)
{
    const std::size_t end = extraAt != 0 && extraAt < object.size() ? extraAt : object.size();
    const std::size_t present = std::min(count, end > at ? end - at : 0);
    std::memcpy(frame.data.data(), object.data() + at, present);
    std::fill(frame.data.begin() + std::ptrdiff_t(present), frame.data.begin() + std::ptrdiff_t(count), 0);
    frame.length = std::uint8_t(count);
}

bool TooShort(const char *type, std::size_t size, std::string &why)
{
    why = std::string(type) + " object of " + std::to_string(size) + " bytes is too short";
    return false;
}

} // namespace

bool IsFrameObject(std::uint32_t type)
{
    switch (type) {
    case CanMessage:
    case CanMessage2:
    case CanError:
    case CanErrorExt:
    case CanFdMessage:
    case CanFdMessage64:
    case CanFdError64:
        return true;
    default:
        return false;
    }
}

bool DecodeFrame(std::string_view object, const LogTime &start, LogFrame &frame, std::string &why)
{
    const char *bytes = object.data();
    const std::uint16_t version = Load16(bytes + 6);
    if (version != 1 && version != 2) {
        why = "object header version " + std::to_string(version);
        return false;
    }
    const std::size_t at = version == 1 ? HeaderV1Size : HeaderV2Size;
    const std::uint32_t type = Load32(bytes + 12);
    const std::size_t size = object.size();
    const char *d = bytes + at;
    if (size < at) {
        why = "object of " + std::to_string(size) + " bytes is shorter than its header";
        return false;
    }
    const std::size_t body = size - at;

    const std::uint64_t stamp = Load64(bytes + TimeStampAt);
    frame.time = start;
    if (Load32(bytes + FlagsAt) == TimeTenMicros)
        AddNanos(frame.time, stamp / 100000, (stamp % 100000) * 10000);
    else
        AddNanos(frame.time, stamp / 1000000000, stamp % 1000000000);

    frame.kind = FrameKind::Data;
    frame.fd = frame.bitRateSwitch = frame.errorState = frame.transmitted = false;
    std::uint32_t channel = 0;
    std::uint8_t dlc = 0;
    switch (type) {
    case CanMessage:
    case CanMessage2: {
        if (body < CanMessageSize)
            return TooShort(type == CanMessage ? "CAN_MESSAGE" : "CAN_MESSAGE2", size, why);
        channel = Load16(d);
        const auto flags = std::uint8_t(d[2]);
        dlc = std::uint8_t(d[3]);
        SetId(frame, Load32(d + 4));
        frame.transmitted = (flags & Transmitted) != 0;
        frame.kind = flags & RemoteFrame ? FrameKind::Remote : FrameKind::Data;
        frame.length = frame.kind == FrameKind::Remote ? 0 : std::min<std::uint8_t>(dlc, 8);
        std::memcpy(frame.data.data(), d + 8, frame.length);
        break;
    }
    case CanFdMessage: {
        const std::size_t valid = body >= CanFdMessageSize ? std::uint8_t(d[14]) : 0;
        if (body < CanFdMessageSize || valid > 64 || body < CanFdMessageSize + valid)
            return TooShort("CAN_FD_MESSAGE", size, why);
        channel = Load16(d);
        const auto flags = std::uint8_t(d[2]);
        dlc = std::uint8_t(d[3]);
        SetId(frame, Load32(d + 4));
        const auto fdFlags = std::uint8_t(d[13]);
        frame.fd = (fdFlags & FdEdl) != 0;
        frame.bitRateSwitch = (fdFlags & FdBrs) != 0;
        frame.errorState = (fdFlags & FdEsi) != 0;
        frame.transmitted = (flags & Transmitted) != 0;
        frame.kind = flags & RemoteFrame ? FrameKind::Remote : FrameKind::Data;
        frame.length = frame.kind == FrameKind::Remote ? 0 : std::uint8_t(std::min<std::size_t>(valid, frame.fd ? 64 : 8));
        std::memcpy(frame.data.data(), d + CanFdMessageSize, frame.length);
        break;
    }
    case CanFdMessage64: {
        if (body < CanFdMessage64Size || std::uint8_t(d[2]) > 64)
            return TooShort("CAN_FD_MESSAGE_64", size, why);
        channel = std::uint8_t(d[0]);
        dlc = std::uint8_t(d[1]);
        SetId(frame, Load32(d + 4));
        const std::uint32_t flags = Load32(d + 12);
        frame.fd = (flags & Fd64Edl) != 0;
        frame.bitRateSwitch = (flags & Fd64Brs) != 0;
        frame.errorState = (flags & Fd64Esi) != 0;
        frame.transmitted = d[34] != 0;
        frame.kind = flags & Fd64Remote ? FrameKind::Remote : FrameKind::Data;
        const std::size_t valid = frame.kind == FrameKind::Remote ? 0 : std::min<std::size_t>(std::uint8_t(d[2]), frame.fd ? 64 : 8);
        TakeData(object, at + CanFdMessage64Size, std::uint8_t(d[35]), valid, frame);
        break;
    }
    case CanError:
        if (body < CanErrorSize)
            return TooShort("CAN_ERROR", size, why);
        channel = Load16(d);
        frame.kind = FrameKind::Error;
        frame.extended = false;
        frame.id = 0;
        frame.length = 0;
        break;
    case CanErrorExt:
        if (body < CanErrorExtSize)
            return TooShort("CAN_ERROR_EXT", size, why);
        channel = Load16(d);
        dlc = std::uint8_t(d[10]);
        SetId(frame, Load32(d + 16));
        frame.kind = FrameKind::Error;
        frame.length = std::min<std::uint8_t>(dlc, 8);
        std::memcpy(frame.data.data(), d + 24, frame.length);
        break;
    case CanFdError64: {
        if (body < CanFdError64Size || std::uint8_t(d[2]) > 64)
            return TooShort("CAN_FD_ERROR_64", size, why);
        channel = std::uint8_t(d[0]);
        dlc = std::uint8_t(d[1]);
        SetId(frame, Load32(d + 12));
        const std::uint16_t flags = Load16(d + 8);
        frame.kind = FrameKind::Error;
        frame.fd = (flags & FdErrorEdl) != 0;
        frame.bitRateSwitch = (flags & FdErrorBrs) != 0;
        frame.errorState = (flags & FdErrorEsi) != 0;
        TakeData(object, at + CanFdError64Size, std::uint8_t(d[10]), std::min<std::size_t>(std::uint8_t(d[2]), frame.fd ? 64 : 8), frame);
        break;
    }
    default:
        why = "object type " + std::to_string(type) + " holds no frame";
        return false;
    }
    if (dlc > 15) {
        why = "DLC " + std::to_string(dlc);
        return false;
    }
    if (channel < 1 || channel > MaxChannels) {
        why = "BLF channel " + std::to_string(channel);
        return false;
    }
    frame.dlc = dlc;
    frame.interface = ChannelInterface(int(channel) - 1);
    return true;
}

std::size_t EncodeFrame(const LogFrame &frame, std::uint16_t channel, std::uint64_t nanos, char *out)
{
    std::uint32_t type = CanMessage;
    std::size_t body = CanMessageSize;
    if (frame.kind == FrameKind::Error) {
        type = CanErrorExt;
        body = CanErrorExtSize;
    } else if (frame.fd) {
        type = CanFdMessage;
        body = CanFdMessageSize + 64;
    }
    const std::size_t size = HeaderV1Size + body;
    std::memset(out, 0, size);
    std::memcpy(out, ObjectSignature, 4);
    Store16(out + 4, HeaderV1Size);
    Store16(out + 6, 1);
    Store32(out + 8, std::uint32_t(size));
    Store32(out + 12, type);
    Store32(out + FlagsAt, TimeOneNanos);
    Store64(out + TimeStampAt, nanos);

    char *d = out + HeaderV1Size;
    const std::uint32_t id = frame.id | (frame.extended ? ExtendedId : 0);
    const std::uint8_t flags = std::uint8_t((frame.transmitted ? Transmitted : 0) |
                                            (frame.kind == FrameKind::Remote ? RemoteFrame : 0));
    Store16(d, channel);
    if (type == CanErrorExt) {
        const std::size_t length = std::min<std::size_t>(frame.length, 8);
        d[10] = char(frame.dlc);
        Store32(d + 16, id);
        std::memcpy(d + 24, frame.data.data(), length);
    } else if (type == CanFdMessage) {
        d[2] = char(flags);
        d[3] = char(frame.dlc);
        Store32(d + 4, id);
        d[13] = char(FdEdl | (frame.bitRateSwitch ? FdBrs : 0) | (frame.errorState ? FdEsi : 0));
        d[14] = char(frame.length);
        std::memcpy(d + CanFdMessageSize, frame.data.data(), std::min<std::size_t>(frame.length, 64));
    } else {
        d[2] = char(flags);
        d[3] = char(frame.dlc);
        Store32(d + 4, id);
        std::memcpy(d + 8, frame.data.data(), std::min<std::size_t>(frame.length, 8));
    }
    return size;
}

} // namespace logs::blf
