// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Expected.h"

#include <QCanBusDevice>
#include <QString>
#include <memory>

namespace canbus {

// A device for the gateway channel that interfaceName gives
// (ADDRESS[:DEVICE_PORT]/can0 or /can1).
platform::Expected<std::unique_ptr<QCanBusDevice>> CreateDevice(const QString &interfaceName);

} // namespace canbus
