// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "GatewayConfig.h"

#include <QByteArray>
#include <array>
#include <optional>

namespace protocol {

// The gateway answers configuration commands at this port, and the
// configurator sends them from the host port.
constexpr quint16 GatewayConfigPort = 3000;
constexpr quint16 HostConfigPort = 4800;

// The gateway's answer to a read request: the record, then its MAC address.
struct TConfigReply {
    static constexpr int Size = TGatewayConfig::Size + 6;
    TGatewayConfig Config;
    std::array<std::uint8_t, 6> Mac{};
};

// What the host sends: AA BB and the record (the gateway takes these
// settings), or CC DD (the gateway answers with its settings).
QByteArray WriteDatagram(const TGatewayConfig &config);
QByteArray ReadRequest();

// What a datagram on the gateway's configuration port asks for: exactly a
// read request or a write datagram; anything else is dropped.
struct ConfigCommand {
    enum Kind { Read, Write, Malformed };
    Kind kind = Malformed;
    TGatewayConfig record; // Write
};
ConfigCommand ParseConfigCommand(const QByteArray &datagram);

// What the gateway answers, and how the host reads it: the reply held in the
// first length bytes of data, none when fewer than a reply's bytes arrived;
// bytes after the reply are not read.
QByteArray ReplyDatagram(const TConfigReply &reply);
std::optional<TConfigReply> ParseReply(const char *data, int length);

} // namespace protocol
