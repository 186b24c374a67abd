// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <memory>

namespace tester {

// What one connection to a gateway holds: its socket and the addresses fixed
// at connect. Threads of the connection keep it alive through shared
// ownership; it never changes once the connection is open.
struct TesterConnection {
    std::shared_ptr<platform::UdpSocket> TesterSocket;
    platform::SocketAddress LocalAddress;
    platform::SocketAddress Can0Address;
    platform::SocketAddress Can1Address;

    const platform::SocketAddress &ChannelAddress(int channel) const
    {
        return channel == 0 ? Can0Address : Can1Address;
    }
    std::uint16_t DevicePort() const { return Can0Address.port; }
};

} // namespace tester
