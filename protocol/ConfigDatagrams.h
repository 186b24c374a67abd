#pragma once

#include "GatewayConfig.h"

#include <QByteArray>
#include <array>
#include <optional>

namespace config {

// The gateway answers configuration commands at this port, and the
// configurator sends them from the host port.
constexpr quint16 GatewayConfigPort = 3000;
constexpr quint16 HostConfigPort = 4800;

// AA BB and the record: the gateway takes these settings.
QByteArray WriteDatagram(const TGatewayConfig &config);

// CC DD: the gateway answers with its settings.
QByteArray ReadRequest();

// The gateway's answer to a read request: the record, then its MAC address;
// bytes after these are not read.
struct TConfigReply {
    static constexpr int Size = TGatewayConfig::Size + 6;
    TGatewayConfig Config;
    std::array<std::uint8_t, 6> Mac{};
};

// The reply held in the first length bytes of data; none when fewer than a
// reply's bytes arrived.
std::optional<TConfigReply> ParseReply(const char *data, int length);

} // namespace config
