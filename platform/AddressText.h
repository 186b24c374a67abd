// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Addresses.h"

#include <QString>
#include <array>
#include <cstdint>

namespace platform {

// "192.168.0.101" for an ip in network byte order, "192.168.0.101:4000" for
// a socket address, by the protocol's rule; and for the four octets of an
// address as the gateway's configuration record holds them.
using protocol::AddressText;
QString AddressText(const std::array<std::uint8_t, 4> &octets);

} // namespace platform
