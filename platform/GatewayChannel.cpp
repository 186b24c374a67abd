// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayChannel.h"

#include "Exceptions.h"

namespace platform {
namespace {

QString Channels(const ChannelNameRules &rules, const char *before)
{
    const QString slash = QLatin1String(before);
    return rules.any ? QStringLiteral("%1can0, %1can1 or %1any").arg(slash)
                     : QStringLiteral("%1can0 or %1can1").arg(slash);
}

[[noreturn]] void NoChannel(QStringView name, const ChannelNameRules &rules)
{
    if (!rules.portAllowed)
        throw UsageError(QStringLiteral("'%1' names no gateway channel: write ADDRESS%2, such as "
                                        "192.168.0.101/can0, with an IPv4 address")
                             .arg(name.toString(), Channels(rules, "/")));
    throw UsageError(QStringLiteral("'%1' names no gateway channel: write ADDRESS[:DEVICE_PORT]%2, such as "
                                    "192.168.0.101/can0 or 192.168.0.101:4000/can1, with an IPv4 address "
                                    "and a device port from 1 to %3")
                         .arg(name.toString(), Channels(rules, "/"))
                         .arg(protocol::HighestDevicePort));
}

} // namespace

GatewayChannel ReadGatewayChannel(QStringView name, const ChannelNameRules &rules)
{
    const bool alone = !name.contains(QLatin1Char('/'));
    if (alone && rules.ipOption.isEmpty())
        NoChannel(name, rules);
    std::optional<GatewayChannel::Parsed> parsed = GatewayChannel::Parse(name);
    if (parsed && parsed->channel == protocol::AnyChannel && !rules.any)
        parsed.reset();
    if (!parsed && alone)
        // CHANNEL alone, of the gateway that the options give.
        throw UsageError(QStringLiteral("the channel is %1, or ADDRESS%2%3, not '%4'")
                             .arg(Channels(rules, ""),
                                  rules.portAllowed ? QStringLiteral("[:DEVICE_PORT]") : QString(),
                                  Channels(rules, "/"), name.toString()));
    if (!parsed)
        NoChannel(name, rules);
    if (alone && !rules.ip)
        throw UsageError(QStringLiteral("%1 is needed: the gateway's IPv4 address").arg(rules.ipOption));
    if (parsed->devicePort && !rules.portAllowed)
        throw UsageError(QStringLiteral("'%1' gives a device port, which is of no use here: write ADDRESS%2")
                             .arg(name.toString(), Channels(rules, "/")));
    if (!alone && rules.ip)
        throw UsageError(QStringLiteral("'%1' names the gateway's address, and so does %2: give one of them")
                             .arg(name.toString(), rules.ipOption));
    if (parsed->devicePort && rules.devicePort)
        throw UsageError(QStringLiteral("'%1' names the device port, and so does %2: give one of them")
                             .arg(name.toString(), rules.devicePortOption));
    return parsed->Under({rules.ip.value_or(0), rules.devicePort.value_or(protocol::DefaultDevicePort)});
}

} // namespace platform
