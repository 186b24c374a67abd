// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UdpSocket.h"

#include <QString>
#include <cstdint>

namespace platform {

// "192.168.0.101" for an ip in network byte order.
QString AddressText(std::uint32_t ip);

// "192.168.0.101:4000".
QString AddressText(const SocketAddress &address);

} // namespace platform
