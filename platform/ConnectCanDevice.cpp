// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectCanDevice.h"

#include "Exceptions.h"

#include <QCanBus>
#include <QEventLoop>
#include <QTimer>

namespace platform {

void ConnectCanDevice(QCanBusDevice &device)
{
    constexpr int ConnectTimeoutMs = 10000;
    if (device.connectDevice() && device.state() == QCanBusDevice::ConnectingState) {
        QEventLoop loop;
        QObject::connect(&device, &QCanBusDevice::stateChanged, &loop, [&loop](auto state) {
            if (state != QCanBusDevice::ConnectingState)
                loop.quit();
        });
        QTimer::singleShot(ConnectTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (device.state() != QCanBusDevice::ConnectedState)
        throw CanDeviceError(device.errorString().isEmpty() ? QStringLiteral("not connected") : device.errorString());
}

std::unique_ptr<QCanBusDevice> OpenCanDevice(const QString &plugin, const QString &interface)
{
    QString error;
    std::unique_ptr<QCanBusDevice> device(QCanBus::instance()->createDevice(plugin, interface, &error));
    if (!device)
        throw CanDeviceError(error);
    ConnectCanDevice(*device);
    return device;
}

} // namespace platform
