// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Addresses.h"

#include <QString>
#include <QStringView>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

// The values that people type into the programs' command lines and into the
// gateway's settings, each read by one rule wherever it is typed. Each
// reader gives the value, or nothing for a text of another form; its caller
// names the text in the refusal, with the form below.

namespace platform {

// Addresses and ports are read by the protocol's rules (Addresses.h).
using protocol::ParseIpv4;
using protocol::ParsePort;

// A whole number from low to high, in decimal digits with a '-' in front
// for one below zero.
std::optional<long long> ParseWholeNumber(QStringView text, long long low, long long high);

// Six bytes of two hexadecimal digits, joined by ':' or by '-' throughout:
// 02:43:56:47:57:01.
using MacAddress = std::array<std::uint8_t, 6>;
std::optional<MacAddress> ParseMac(QStringView text);

// A Qt Serial Bus device as PLUGIN:INTERFACE, socketcan:can0: the plugin
// up to the first ':', the interface after it, neither empty.
struct CanDeviceName {
    QString plugin;
    QString interface;
};
std::optional<CanDeviceName> ParseCanDevice(QStringView text);

// A number of bytes, with K, M, G or T (upper or lower case) for 1024 to
// the power 1 to 4 after it: 4096, 64K, 100M.
std::optional<std::uint64_t> ParseSize(QStringView text);

// A whole number with its unit: ms, s, m (minutes), h or d; 500ms, 30s, 1h.
// A number without a unit is refused, as the programs' older options count
// milliseconds where a person might think of seconds.
std::optional<std::chrono::milliseconds> ParseDuration(QStringView text);

// How refusals describe each form: "takes <form>, not 'TEXT'".
QString Ipv4Form();
QString PortForm(std::uint16_t highest = 65535);
QString MacForm();
QString SizeForm();
QString DurationForm();

} // namespace platform
