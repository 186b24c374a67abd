#include "GatewayChannel.h"

#include "ConfigClient.h"

#include <QRegularExpression>
#include <arpa/inet.h>

namespace canbus {

QString GatewayChannel::Gateway() const
{
    return QStringLiteral("%1:%2").arg(traffic::AddressText(ip)).arg(devicePort);
}

QString GatewayChannel::Name() const { return QStringLiteral("%1/can%2").arg(Gateway()).arg(channel); }

std::optional<GatewayChannel> ParseGatewayChannel(const QString &name, QString *error)
{
    static const QRegularExpression form(QStringLiteral("^([0-9.]+)(?::([0-9]{1,5}))?/can([01])$"));
    const QRegularExpressionMatch match = form.match(name);
    GatewayChannel parsed;
    in_addr address{};
    bool ok = match.hasMatch() && ::inet_pton(AF_INET, match.captured(1).toLatin1().constData(), &address) == 1;
    if (ok && match.hasCaptured(2)) {
        // CAN1 answers at the port after CAN0's, so both must be ports.
        const uint port = match.captured(2).toUInt();
        ok = port >= 1 && port <= 65534;
        parsed.devicePort = std::uint16_t(port);
    }
    if (!ok) {
        *error = QStringLiteral("'%1' names no gateway channel: write ADDRESS[:DEVICE_PORT]/can0 or "
                                "/can1, such as 192.168.0.101/can0 or 192.168.0.101:4000/can1, "
                                "with an IPv4 address and a device port from 1 to 65534")
                     .arg(name);
        return std::nullopt;
    }
    parsed.ip = address.s_addr;
    parsed.channel = match.captured(3).toInt();
    return parsed;
}

} // namespace canbus
