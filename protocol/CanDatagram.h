#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// What both testers share of the gateway's CAN datagrams: a datagram is a
// run of 13-byte frame records, and each CAN channel is one UDP port of the
// gateway.
constexpr std::size_t FrameSize = 13;

// CAN0 is at the device port P, CAN1 at P + 1, both 16-bit.
inline std::uint16_t ChannelPort(std::uint16_t devicePort, int channel)
{
    return std::uint16_t(devicePort + channel);
}

} // namespace platform
