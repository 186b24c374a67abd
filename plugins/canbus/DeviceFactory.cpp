#include "DeviceFactory.h"

#include "FerrixDevice.h"

namespace canbus {

platform::Expected<std::unique_ptr<QCanBusDevice>> CreateDevice(const QString &interfaceName)
{
    QString reason;
    const std::optional<GatewayChannel> channel = ParseGatewayChannel(interfaceName, &reason);
    if (!channel)
        return platform::Failure{reason};
    return std::unique_ptr<QCanBusDevice>(std::make_unique<FerrixDevice>(*channel));
}

} // namespace canbus
