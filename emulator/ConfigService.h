#pragma once

#include "GatewayConfig.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <optional>

namespace emulator {

// What a datagram on the configuration port asks for: CC DD alone reads the
// record, AA BB and a 44-byte record writes it, anything else is dropped.
struct ConfigCommand {
    enum Kind { Read, Write, Malformed };
    Kind kind = Malformed;
    config::TGatewayConfig record; // Write
};

ConfigCommand ParseConfigCommand(const QByteArray &datagram);

// The answer to a read: the record, then the MAC address.
QByteArray ConfigReply(const config::TGatewayConfig &record, const std::array<std::uint8_t, 6> &mac);

} // namespace emulator
