// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCanBusDevice>
#include <QString>
#include <memory>

namespace platform {

// Connects device and, as some backends connect in the background, runs
// events until it is connected or has given up (ten seconds at most). Throws
// CanDeviceError with the device's reason when it is not connected.
void ConnectCanDevice(QCanBusDevice &device);

// The device of a Qt Serial Bus plugin ("socketcan" "can0", "virtualcan"
// "can0"...), connected as ConnectCanDevice connects it. Throws
// CanDeviceError with the plugin's or the device's reason.
std::unique_ptr<QCanBusDevice> OpenCanDevice(const QString &plugin, const QString &interface);

} // namespace platform
