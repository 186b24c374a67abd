// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "GatewayChannel.h"
#include "UdpSocket.h"

#include <cstdint>

namespace cli {

// Where the gateway is and where its traffic arrives: -a and -p or a channel
// name, -P, --bind.
struct GatewayAddress {
    platform::GatewayAddress device;
    std::uint16_t hostPort = protocol::DefaultHostPort;
    std::uint32_t bind = 0; // network byte order; 0 is every local address

    platform::SocketAddress Channel(int channel) const { return device.Channel(channel); }
};

} // namespace cli
