#include "ConnectCanDevice.h"

#include <QEventLoop>
#include <QTimer>

namespace platform {

bool ConnectCanDevice(QCanBusDevice &device, QString *error)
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
    if (device.state() == QCanBusDevice::ConnectedState)
        return true;
    *error = device.errorString().isEmpty() ? QStringLiteral("not connected") : device.errorString();
    return false;
}

} // namespace platform
