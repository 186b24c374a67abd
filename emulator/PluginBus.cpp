// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginBus.h"

#include "ConnectCanDevice.h"
#include "Exceptions.h"
#include "Log.h"
#include "QtCanFrame.h"

#include <QCanBusFrame>
#include <QVariant>

namespace emulator {

platform::Expected<std::unique_ptr<PluginBus>> PluginBus::Open(const QString &plugin, const QString &interface)
{
    try {
        // Connected here: the gateway reports itself ready only once its
        // buses are, or a frame sent at once would find no bus.
        std::unique_ptr<QCanBusDevice> device = platform::OpenCanDevice(plugin, interface);
        return std::unique_ptr<PluginBus>(new PluginBus(std::move(device), plugin + ':' + interface));
    } catch (const platform::CanDeviceError &error) {
        return platform::Failure{error.Message};
    }
}

PluginBus::PluginBus(std::unique_ptr<QCanBusDevice> device, QString name)
    : device(std::move(device)), name(std::move(name))
{
    connect(this->device.get(), &QCanBusDevice::framesReceived, this, &PluginBus::ReadFrames);
    connect(this->device.get(), &QCanBusDevice::errorOccurred, this,
            [this] { Warn(QStringLiteral("%1: %2").arg(this->name, this->device->errorString())); });
}

bool PluginBus::Transmit(const protocol::BusFrame &frame)
{
    if (!device->writeFrame(platform::ToQtFrame(frame)))
        return false;
    emit Transmitted(frame);
    return true;
}

bool PluginBus::Inject(const protocol::BusFrame &frame)
{
    emit Received(frame);
    return true;
}

void PluginBus::SetTiming(const protocol::BitTiming &timing)
{
    // Many backends take the bit rate only from a privileged user or only
    // while disconnected; the bus then keeps the rate it has.
    device->setConfigurationParameter(QCanBusDevice::BitRateKey, QVariant(qRound(timing.BitRate())));
}

void PluginBus::ReadFrames()
{
    while (device->framesAvailable() > 0) {
        const QCanBusFrame qt = device->readFrame();
        if (qt.isValid() && (qt.frameType() == QCanBusFrame::DataFrame
                             || qt.frameType() == QCanBusFrame::RemoteRequestFrame))
            emit Received(platform::FromQtFrame(qt));
    }
}

} // namespace emulator
