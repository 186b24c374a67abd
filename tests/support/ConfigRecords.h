// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ConfigDatagrams.h"

#include <QByteArray>

namespace testsupport {

// The MAC address the tests' gateways answer with: 02-1A-2B-3C-4D-5E.
constexpr std::array<std::uint8_t, 6> GatewayMac{0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

// The bytes of a configuration as the gateway and the configurator exchange
// them: the 44-byte record, the gateway's 50-byte reply to a read (the
// record and GatewayMac), and the write datagram (AA BB and the record).
// The codec's own tests check these bytes against written-out ones.
QByteArray RecordBytes(const protocol::TGatewayConfig &config = protocol::DefaultConfig());
QByteArray ReplyBytes(const protocol::TGatewayConfig &config = protocol::DefaultConfig());
QByteArray WriteBytes(const protocol::TGatewayConfig &config = protocol::DefaultConfig());

// The record held in the first 44 bytes.
protocol::TGatewayConfig RecordOf(const QByteArray &bytes);

} // namespace testsupport
