#pragma once

#include "GatewayChannel.h"

#include <QCanBusDevice>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace canbus {

struct BitRateOutcome {
    QCanBusDevice::CanBusError error = QCanBusDevice::NoError;
    QString message;
};

// Sets the channel's bit rate in the gateway: reads its configuration, sets
// the channel's BTR0 and BTR1 to the customary values of its 16 MHz
// controller and writes it back, every other field as read. A rate no
// setting makes exactly, or an exchange that fails, is a ConfigurationError;
// a listenPort another program holds is a ConnectionError. listenPort 0
// takes a free port, which serves a gateway that answers the sender.
BitRateOutcome WriteBitRate(const platform::GatewayChannel &channel, const QVariant &bitRate,
                            std::uint16_t configPort, std::uint16_t listenPort);

} // namespace canbus
