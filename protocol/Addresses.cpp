// SPDX-License-Identifier: GPL-3.0-or-later
#include "Addresses.h"

#include <QList>
#include <QtEndian>

namespace protocol {

std::optional<std::uint64_t> ParseDigits(QStringView text, std::uint64_t limit)
{
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const std::uint64_t digit = std::uint64_t(c.unicode() - '0');
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint32_t> ParseIpv4(QStringView text)
{
    std::uint32_t address = 0;
    int octets = 0;
    for (const QStringView part : text.split(QLatin1Char('.'))) {
        const std::optional<std::uint64_t> octet = ParseDigits(part, 255);
        if (!octet || (part.size() > 1 && part[0] == QLatin1Char('0')) || ++octets > 4)
            return std::nullopt;
        address = address << 8 | std::uint32_t(*octet);
    }
    if (octets != 4)
        return std::nullopt;
    return qToBigEndian(address);
}

std::optional<std::uint16_t> ParsePort(QStringView text, std::uint16_t highest)
{
    const std::optional<std::uint64_t> port = ParseDigits(text, highest);
    if (!port || *port == 0)
        return std::nullopt;
    return std::uint16_t(*port);
}

QString AddressText(std::uint32_t ip)
{
    const std::uint32_t host = qFromBigEndian(ip);
    return QStringLiteral("%1.%2.%3.%4").arg(host >> 24).arg(host >> 16 & 0xFF).arg(host >> 8 & 0xFF).arg(host & 0xFF);
}

QString AddressText(const UdpAddress &address) { return QStringLiteral("%1:%2").arg(AddressText(address.ip)).arg(address.port); }

} // namespace protocol
