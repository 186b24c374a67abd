// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressText.h"

#include <QtEndian>

namespace platform {

QString AddressText(std::uint32_t ip)
{
    const std::uint32_t host = qFromBigEndian(ip);
    return AddressText(std::array<std::uint8_t, 4>{std::uint8_t(host >> 24), std::uint8_t(host >> 16), std::uint8_t(host >> 8), std::uint8_t(host)});
}

QString AddressText(const std::array<std::uint8_t, 4> &octets)
{
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

QString AddressText(const SocketAddress &address)
{
    return QStringLiteral("%1:%2").arg(AddressText(address.ip)).arg(address.port);
}

} // namespace platform
