// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayOptions.h"

#include "Errors.h"

namespace cli {
namespace {

const QString Address = QStringLiteral("address");
const QString DevicePort = QStringLiteral("device-port");

} // namespace

void AddGatewayOptions(platform::CommandLine &line, GatewayUse use, bool names)
{
    const bool traffic = use == GatewayUse::Traffic;
    line.AddValue({QStringLiteral("a"), Address}, QStringLiteral("IPV4"),
                  names ? QStringLiteral("the gateway's address, unless the channel names it")
                        : QStringLiteral("the gateway's address (needed)"));
    if (traffic)
        line.AddValue({QStringLiteral("p"), DevicePort}, QStringLiteral("PORT"),
                      QStringLiteral("the gateway's CAN0 port; CAN1 is PORT + 1 (%1)").arg(protocol::DefaultDevicePort));
    else
        line.AddUnlisted({QStringLiteral("p"), DevicePort}, true);
    line.AddValue({QStringLiteral("P"), QStringLiteral("host-port")}, QStringLiteral("PORT"),
                  QStringLiteral("the port the gateway sends to (%1)").arg(protocol::DefaultHostPort));
    line.AddValue({QStringLiteral("bind")}, QStringLiteral("ADDRESS"),
                  QStringLiteral("the local address to bind (0.0.0.0)"));
}

QString GatewayOptionsHelp()
{
    platform::CommandLine line(QStringLiteral("corvane-cli"), QString(), QString());
    AddGatewayOptions(line, GatewayUse::Traffic, true);
    return line.OptionsHelp();
}

platform::ChannelNameRules ChannelRules(const platform::CommandLine &line, GatewayUse use, bool any)
{
    platform::ChannelNameRules rules;
    rules.any = any;
    rules.ipOption = line.Display(Address);
    rules.ip = line.Ipv4(Address);
    if (use == GatewayUse::Settings) {
        if (line.IsSet(DevicePort))
            throw UsageError(QStringLiteral("%1 is of no use here: the settings go to the configuration port "
                                            "(--config-port)")
                                 .arg(line.Display(DevicePort)));
        rules.portAllowed = false;
        return rules;
    }
    rules.devicePortOption = line.Display(DevicePort);
    rules.devicePort = line.Port(DevicePort, protocol::HighestDevicePort);
    return rules;
}

GatewayAddress ReadGateway(const platform::CommandLine &line, GatewayUse use)
{
    const platform::ChannelNameRules rules = ChannelRules(line, use, false);
    if (!rules.ip)
        throw UsageError(QStringLiteral("%1 is needed: the gateway's IPv4 address").arg(rules.ipOption));
    return ReadGateway(line, {*rules.ip, rules.devicePort.value_or(protocol::DefaultDevicePort)});
}

GatewayAddress ReadGateway(const platform::CommandLine &line, const platform::GatewayAddress &named)
{
    GatewayAddress gateway;
    gateway.device = named;
    gateway.hostPort = line.Port(QStringLiteral("host-port")).value_or(gateway.hostPort);
    gateway.bind = line.Ipv4(QStringLiteral("bind")).value_or(gateway.bind);
    return gateway;
}

} // namespace cli
