#include "DeviceFactory.h"

#include "FerrixDevice.h"

namespace canbus {

std::unique_ptr<QCanBusDevice> CreateDevice(const QString &interfaceName, QString *error)
{
    QString reason;
    const std::optional<GatewayChannel> channel = ParseGatewayChannel(interfaceName, &reason);
    if (error)
        *error = reason;
    if (!channel)
        return nullptr;
    return std::make_unique<FerrixDevice>(*channel);
}

} // namespace canbus
