// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcChannels.h"

#include "Errors.h"

namespace cli {
namespace {

std::optional<protocol::GatewayChannel::Parsed> GatewayChannelOf(const std::string &text)
{
    const auto parsed = protocol::GatewayChannel::Parse(QString::fromStdString(text));
    if (!parsed || !parsed->ip || parsed->channel == protocol::AnyChannel)
        return std::nullopt;
    return parsed;
}

} // namespace

ChannelResolver DumpDbcChannels(const DumpChannels &channels)
{
    return [&channels](const std::string &channel) {
        QStringList taken;
        for (const std::size_t source : channels.asked) {
            if (channels.names[source] == channel)
                return channel;
            taken << QString::fromStdString(channels.names[source]) + QStringLiteral(" (") +
                         channels.ChannelText(source) + QLatin1Char(')');
        }
        // A gateway's address without its port names its one gateway there.
        if (const auto named = GatewayChannelOf(channel))
            for (const std::size_t source : channels.asked) {
                const protocol::GatewayChannel at = protocol::GatewayChannel::At(channels.gateways, source);
                if (at.gateway.ip == *named->ip && at.channel == named->channel &&
                    named->devicePort.value_or(at.gateway.devicePort) == at.gateway.devicePort)
                    return channels.names[source];
            }
        throw UsageError(QStringLiteral("--dbc %1=...: this dump takes no such channel; it takes %2")
                             .arg(QString::fromStdString(channel), taken.join(QStringLiteral(", "))));
    };
}

ChannelResolver LogDbcChannels()
{
    // The name dump gives a channel where it logs several gateways.
    return [](const std::string &channel) {
        const auto named = GatewayChannelOf(channel);
        return named ? named->Under({}).OctetsLogName().toStdString() : channel;
    };
}

QString UnmatchedChannels(const DbcFiles &files, const std::set<std::string> &interfaces)
{
    QStringList unmatched;
    for (const std::string &channel : files.Channels())
        if (!channel.empty() && !interfaces.count(channel))
            unmatched << QString::fromStdString(channel);
    if (unmatched.isEmpty())
        return {};
    QStringList seen;
    for (const std::string &interface : interfaces)
        seen << QString::fromStdString(interface);
    return QStringLiteral("no frame of the log was on %1, which --dbc gave a file for; its interfaces: %2")
        .arg(unmatched.join(QStringLiteral(", ")), seen.isEmpty() ? QStringLiteral("none") : seen.join(QStringLiteral(", ")));
}

} // namespace cli
