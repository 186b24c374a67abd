#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace canbus {

// One CAN channel of one gateway, as an interface name gives it:
// ADDRESS[:DEVICE_PORT]/can0 or /can1, such as "192.168.0.101/can0" or
// "127.0.0.1:4100/can1".
struct GatewayChannel {
    static constexpr std::uint16_t DefaultDevicePort = 4000;

    std::uint32_t ip = 0; // network byte order
    std::uint16_t devicePort = DefaultDevicePort;
    int channel = 0;

    // The gateway without the channel, "192.168.0.101:4000".
    QString Gateway() const;
    // The interface name that gives this channel, "192.168.0.101:4000/can0".
    QString Name() const;
};

// The channel an interface name gives, or none with the reason in error.
std::optional<GatewayChannel> ParseGatewayChannel(const QString &name, QString *error);

} // namespace canbus
