#pragma once

#include "UdpSocket.h"

#include <cstdint>

namespace cli {

// Where the gateway is and where its traffic arrives: -a, -p, -P, --bind.
struct GatewayAddress {
    std::uint32_t device = 0;       // network byte order
    std::uint16_t devicePort = 4000; // CAN0; CAN1 is the next port
    std::uint16_t hostPort = 4800;
    std::uint32_t bind = 0;         // network byte order; 0 is every local address

    platform::SocketAddress Channel(int channel) const
    {
        return {device, std::uint16_t(devicePort + channel)};
    }
};

} // namespace cli
