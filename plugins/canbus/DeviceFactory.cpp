// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceFactory.h"

#include "Exceptions.h"
#include "FerrixDevice.h"
#include "GatewayChannel.h"

namespace canbus {

platform::Expected<std::unique_ptr<QCanBusDevice>> CreateDevice(const QString &interfaceName)
{
    // The reader refuses by throwing, which must not cross the plugin
    // interface.
    std::optional<platform::GatewayChannel> channel;
    try {
        channel = platform::ReadGatewayChannel(interfaceName);
    } catch (const platform::UsageError &refusal) {
        return platform::Failure{refusal.Message};
    }
    return std::unique_ptr<QCanBusDevice>(std::make_unique<FerrixDevice>(*channel));
}

} // namespace canbus
