#pragma once

#include <QCanBusDevice>
#include <QString>
#include <memory>

namespace canbus {

// A device for the gateway channel that interfaceName gives
// (ADDRESS[:DEVICE_PORT]/can0 or /can1), or null with the reason in error.
std::unique_ptr<QCanBusDevice> CreateDevice(const QString &interfaceName, QString *error);

} // namespace canbus
