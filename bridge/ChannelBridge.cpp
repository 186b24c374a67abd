// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelBridge.h"

#include <QThread>

namespace bridge {
namespace {

// Disconnects side and destroys it, in its own thread.
void LetGo(std::unique_ptr<QCanBusDevice> &side)
{
    QCanBusDevice *const device = side.release();
    const auto letGo = [device] {
        device->disconnect();
        // Qt disconnects a device only when asked.
        if (device->state() == QCanBusDevice::ConnectedState)
            device->disconnectDevice();
        delete device;
    };
    if (device->thread() == QThread::currentThread())
        letGo();
    else
        QMetaObject::invokeMethod(device, letGo, Qt::BlockingQueuedConnection);
}

} // namespace

ChannelBridge::ChannelBridge(QString name, std::unique_ptr<QCanBusDevice> gateway,
                             std::unique_ptr<QCanBusDevice> device)
    : name(std::move(name)),
      gateway(std::move(gateway)),
      device(std::move(device)),
      toDevice(*this->gateway, *this->device),
      toGateway(*this->device, *this->gateway)
{
    Watch(*this->gateway, QStringLiteral("the gateway channel"));
    Watch(*this->device, QStringLiteral("the device"));
}

ChannelBridge::~ChannelBridge()
{
    // The gateway's side first: once it is gone, nothing in its thread
    // reaches for the device any more. Frames still on their way to a side
    // go with it.
    LetGo(gateway);
    LetGo(device);
}

void ChannelBridge::Watch(QCanBusDevice &side, const QString &which)
{
    connect(&side, &QCanBusDevice::stateChanged, &side, [this, &side, which](QCanBusDevice::CanBusDeviceState state) {
        if (state != QCanBusDevice::UnconnectedState)
            return;
        const QString why = side.errorString();
        emit Lost(QStringLiteral("%1: %2 disconnected").arg(name, which)
                  + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    });
}

QString ChannelBridge::Report() const
{
    return QStringLiteral("%1: gateway to device %2 forwarded, %3 dropped; device to gateway %4 forwarded, %5 dropped")
        .arg(name)
        .arg(toDevice.Forwarded())
        .arg(toDevice.Dropped())
        .arg(toGateway.Forwarded())
        .arg(toGateway.Dropped());
}

} // namespace bridge
