// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProtocolFrames.h"

#include <algorithm>
#include <cstring>

namespace logs {

protocol::BusFrame ClassicOf(const LogFrame &frame)
{
    protocol::BusFrame bus;
    bus.extended = frame.extended;
    bus.remote = frame.kind == FrameKind::Remote;
    bus.id = frame.id;
    bus.dlc = frame.fd ? std::uint8_t(0) : frame.dlc;
    std::memcpy(bus.data.data(), frame.data.data(), std::min<std::size_t>(frame.length, 8));
    return bus;
}

protocol::candump::FdData FdDataOf(const LogFrame &frame)
{
    protocol::candump::FdData fd;
    fd.flags = std::uint8_t((frame.bitRateSwitch ? protocol::candump::FdData::BitRateSwitch : 0) |
                            (frame.errorState ? protocol::candump::FdData::ErrorState : 0));
    fd.length = frame.length;
    std::memcpy(fd.data.data(), frame.data.data(), frame.length);
    return fd;
}

} // namespace logs
