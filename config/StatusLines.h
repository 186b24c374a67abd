// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace config {

// Panel 0 after a send: the send call finished, nothing more.
QString DataSentLine();

// Panel 1 after a reply: "MAC Address:02-1A-2B-3C-4D-5E".
QString MacLine(const std::array<std::uint8_t, 6> &mac);

// Panel 0 after a reply: "FromIP:192.168.0.101:Port:3000:Bytes:50".
QString TrafficLine(const QString &fromIP, quint16 port, int bytes);

} // namespace config
