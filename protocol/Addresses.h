// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// IPv4 addresses and ports as the programs type and print them, one rule for
// every reader, beside the protocol that carries them.
namespace protocol {

// An IPv4 UDP address: ip in network byte order, port in host order.
struct UdpAddress {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;

    friend bool operator==(const UdpAddress &a, const UdpAddress &b) { return a.ip == b.ip && a.port == b.port; }
};

// Decimal digits alone, of a number up to limit; the rule that octets,
// ports and the other numbers people type share.
std::optional<std::uint64_t> ParseDigits(QStringView text, std::uint64_t limit);

// Four decimal numbers from 0 to 255 joined by dots, in network byte order.
// A number with a leading zero (010.0.0.1) is refused: some programs read it
// as octal, others as decimal, so it means no one address.
std::optional<std::uint32_t> ParseIpv4(QStringView text);

// A port from 1 to highest, in decimal digits.
std::optional<std::uint16_t> ParsePort(QStringView text, std::uint16_t highest = 65535);

// "192.168.0.101" for an ip in network byte order; "192.168.0.101:4000".
QString AddressText(std::uint32_t ip);
QString AddressText(const UdpAddress &address);

} // namespace protocol
