// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <QString>
#include <array>
#include <cstdint>

namespace platform {

// "192.168.0.101" for an ip in network byte order, and for its four octets
// as the gateway's configuration record holds them.
QString AddressText(std::uint32_t ip);
QString AddressText(const std::array<std::uint8_t, 4> &octets);

// "192.168.0.101:4000".
QString AddressText(const SocketAddress &address);

} // namespace platform
