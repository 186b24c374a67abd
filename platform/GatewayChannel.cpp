// SPDX-License-Identifier: GPL-3.0-or-later
#include "GatewayChannel.h"

#include "AddressText.h"
#include "Exceptions.h"
#include "ValueText.h"

namespace platform {
namespace {

std::optional<int> ChannelUnder(QStringView text, const ChannelNameRules &rules)
{
    const std::optional<int> channel = ChannelOfName(text);
    if (channel == AnyChannel && !rules.any)
        return std::nullopt;
    return channel;
}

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
                         .arg(HighestDevicePort));
}

} // namespace

QString GatewayAddress::Text() const { return AddressText(SocketAddress{ip, devicePort}); }

std::optional<int> ChannelOfName(QStringView text)
{
    for (const int channel : {0, 1, AnyChannel})
        if (text == QLatin1String(ChannelName(channel)))
            return channel;
    return std::nullopt;
}

QString GatewayChannel::Name() const
{
    return QStringLiteral("%1/%2").arg(gateway.Text(), QLatin1String(ChannelName(channel)));
}

GatewayChannel ReadGatewayChannel(QStringView name, const ChannelNameRules &rules)
{
    GatewayChannel read;
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        // CHANNEL alone, of the gateway that the options give.
        if (rules.ipOption.isEmpty())
            NoChannel(name, rules);
        const std::optional<int> channel = ChannelUnder(name, rules);
        if (!channel)
            throw UsageError(QStringLiteral("the channel is %1, or ADDRESS%2%3, not '%4'")
                                 .arg(Channels(rules, ""),
                                      rules.portAllowed ? QStringLiteral("[:DEVICE_PORT]") : QString(),
                                      Channels(rules, "/"), name.toString()));
        if (!rules.ip)
            throw UsageError(QStringLiteral("%1 is needed: the gateway's IPv4 address").arg(rules.ipOption));
        read.gateway.ip = *rules.ip;
        read.gateway.devicePort = rules.devicePort.value_or(protocol::DefaultDevicePort);
        read.channel = *channel;
        return read;
    }

    const QStringView gateway = name.left(slash);
    const std::optional<int> channel = ChannelUnder(name.mid(slash + 1), rules);
    const qsizetype colon = gateway.indexOf(QLatin1Char(':'));
    const std::optional<std::uint32_t> ip = ParseIpv4(colon < 0 ? gateway : gateway.left(colon));
    const std::optional<std::uint16_t> port =
        colon < 0 ? std::nullopt : ParsePort(gateway.mid(colon + 1), HighestDevicePort);
    if (!channel || !ip || (colon >= 0 && !port))
        NoChannel(name, rules);
    if (port && !rules.portAllowed)
        throw UsageError(QStringLiteral("'%1' gives a device port, which is of no use here: write ADDRESS%2")
                             .arg(name.toString(), Channels(rules, "/")));
    if (rules.ip)
        throw UsageError(QStringLiteral("'%1' names the gateway's address, and so does %2: give one of them")
                             .arg(name.toString(), rules.ipOption));
    if (port && rules.devicePort)
        throw UsageError(QStringLiteral("'%1' names the device port, and so does %2: give one of them")
                             .arg(name.toString(), rules.devicePortOption));
    read.gateway.ip = *ip;
    read.gateway.devicePort = port.value_or(rules.devicePort.value_or(protocol::DefaultDevicePort));
    read.channel = *channel;
    return read;
}

} // namespace platform
