// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginHarness.h"

#include "DeviceFactory.h"
#include "FerrixKeys.h"
#include "UdpSocket.h"

#include <QVariant>
#include <stdexcept>

namespace bench {

std::uint16_t FreePort()
{
    auto probe = platform::UdpSocket::Open();
    probe->Bind(0);
    return probe->LocalPort();
}

PluginHarness::PluginHarness(std::uint16_t devicePort) : hostPort(FreePort())
{
    for (int channel = 0; channel < 2; ++channel) {
        platform::Expected<std::unique_ptr<QCanBusDevice>> created =
            canbus::CreateDevice(QStringLiteral("127.0.0.1:%1/can%2").arg(devicePort).arg(channel));
        if (!created)
            throw std::runtime_error(created.Error().toStdString());
        devices[channel] = std::move(*created);
        QCanBusDevice &device = *devices[channel];
        device.setConfigurationParameter(canbus::HostPortKey, hostPort);
        QObject::connect(&device, &QCanBusDevice::framesReceived, [this, &device] {
            received += std::uint64_t(device.readAllFrames().size());
        });
        if (!device.connectDevice())
            throw std::runtime_error(device.errorString().toStdString());
    }
}

PluginHarness::~PluginHarness() = default;

} // namespace bench
