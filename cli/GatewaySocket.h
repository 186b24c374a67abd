// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatewayAddress.h"
#include "UdpSocket.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cli {

// A socket to send from, bound to the --bind address on a port the system
// chooses, so that it never takes the host port from a dump beside it.
std::shared_ptr<platform::UdpSocket> OpenSendSocket(const GatewayAddress &gateway);

// A socket bound where the gateway sends its traffic: the --bind address and
// the host port.
std::shared_ptr<platform::UdpSocket> OpenReceiveSocket(const GatewayAddress &gateway);

// Sends count 13-byte records, one datagram each: from records one after the
// other, or the same record count times when stride is 0. A refusal of the
// system is a RunError that names the destination.
void SendRecords(platform::UdpSocket &socket, const platform::SocketAddress &to,
                 const std::uint8_t *records, std::size_t stride, std::size_t count);

} // namespace cli
