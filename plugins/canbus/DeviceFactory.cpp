#include "DeviceFactory.h"

#include "Exceptions.h"
#include "FerrixDevice.h"

namespace canbus {

std::unique_ptr<QCanBusDevice> CreateDevice(const QString &interfaceName, QString *error)
{
    try {
        const platform::GatewayChannel channel = platform::ReadGatewayChannel(interfaceName);
        if (error)
            error->clear();
        return std::make_unique<FerrixDevice>(channel);
    } catch (const platform::UsageError &refusal) {
        if (error)
            *error = refusal.Message;
        return nullptr;
    }
}

} // namespace canbus
