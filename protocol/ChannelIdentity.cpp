// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelIdentity.h"

#include <QtEndian>
#include <algorithm>

namespace protocol {
namespace {

int Octet(const GatewayAddress &gateway, int index)
{
    return int(qFromBigEndian(gateway.ip) >> (8 * (3 - index)) & 0xFF);
}

// "g0.102": a gateway by its last two octets, as the log names of several
// gateways tell them apart.
QString OctetsPart(const GatewayAddress &gateway)
{
    return QStringLiteral("g%1.%2").arg(Octet(gateway, 2)).arg(Octet(gateway, 3));
}

// The piece of the log names of several gateways that tells them apart, of
// each gateway.
std::vector<QString> GatewayParts(const std::vector<GatewayAddress> &gateways)
{
    const auto distinct = [](std::vector<QString> parts) {
        std::sort(parts.begin(), parts.end());
        return std::adjacent_find(parts.begin(), parts.end()) == parts.end();
    };
    std::vector<QString> octets;
    std::vector<QString> ports;
    for (const GatewayAddress &gateway : gateways) {
        octets.push_back(OctetsPart(gateway));
        ports.push_back(QStringLiteral("g%1p%2").arg(Octet(gateway, 3)).arg(gateway.devicePort));
    }
    return distinct(octets) || !distinct(ports) ? octets : ports;
}

} // namespace

const char *ChannelName(int channel) { return channel == 0 ? "can0" : channel == 1 ? "can1" : "any"; }

std::optional<int> ChannelOfName(std::string_view text)
{
    for (const int channel : {0, 1, AnyChannel})
        if (text == ChannelName(channel))
            return channel;
    return std::nullopt;
}

std::optional<int> ChannelOfName(QStringView text)
{
    // Every name is four Latin-1 characters at most.
    return text.size() > 4 ? std::nullopt : ChannelOfName(std::string_view(text.toLatin1().constData()));
}

QString GatewayAddress::Text() const { return AddressText(UdpAddress{ip, devicePort}); }

GatewayChannel GatewayChannel::At(const std::vector<GatewayAddress> &gateways, std::size_t index)
{
    return {gateways[index / 2], int(index % 2)};
}

std::optional<std::size_t> GatewayChannel::Index(const std::vector<GatewayAddress> &gateways) const
{
    const auto found = std::find(gateways.begin(), gateways.end(), gateway);
    if (found == gateways.end() || channel == AnyChannel)
        return std::nullopt;
    return ChannelIndex(std::size_t(found - gateways.begin()), channel);
}

QString GatewayChannel::Name() const
{
    return QStringLiteral("%1/%2").arg(gateway.Text(), QLatin1String(ChannelName(channel)));
}

QString GatewayChannel::LogName(const std::vector<GatewayAddress> &gateways) const
{
    const std::optional<std::size_t> index = Index(gateways);
    if (!index)
        return QString();
    if (gateways.size() == 1)
        return QLatin1String(ChannelName(channel));
    return GatewayParts(gateways)[*index / 2] + QStringLiteral("c%1").arg(channel);
}

QString GatewayChannel::OctetsLogName() const
{
    return OctetsPart(gateway) + QStringLiteral("c%1").arg(channel);
}

GatewayChannel GatewayChannel::Parsed::Under(const GatewayAddress &given) const
{
    return {{ip.value_or(given.ip), devicePort.value_or(given.devicePort)}, channel};
}

std::optional<GatewayChannel::Parsed> GatewayChannel::Parse(QStringView name)
{
    Parsed parsed;
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const std::optional<int> channel = ChannelOfName(slash < 0 ? name : name.mid(slash + 1));
    if (!channel)
        return std::nullopt;
    parsed.channel = *channel;
    if (slash < 0)
        return parsed;
    const QStringView gateway = name.left(slash);
    const qsizetype colon = gateway.indexOf(QLatin1Char(':'));
    parsed.ip = ParseIpv4(colon < 0 ? gateway : gateway.left(colon));
    if (!parsed.ip)
        return std::nullopt;
    if (colon >= 0) {
        parsed.devicePort = ParsePort(gateway.mid(colon + 1), HighestDevicePort);
        if (!parsed.devicePort)
            return std::nullopt;
    }
    return parsed;
}

} // namespace protocol
