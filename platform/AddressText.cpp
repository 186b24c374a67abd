// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressText.h"

#include <QtEndian>

namespace platform {

QString AddressText(std::uint32_t ip)
{
    const std::uint32_t host = qFromBigEndian(ip);
    return QStringLiteral("%1.%2.%3.%4").arg(host >> 24).arg(host >> 16 & 0xFF).arg(host >> 8 & 0xFF).arg(host & 0xFF);
}

QString AddressText(const SocketAddress &address)
{
    return QStringLiteral("%1:%2").arg(AddressText(address.ip)).arg(address.port);
}

} // namespace platform
