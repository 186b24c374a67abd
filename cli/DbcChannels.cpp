// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcChannels.h"

#include "Errors.h"

#include <arpa/inet.h>

namespace cli {
namespace {

std::optional<platform::GatewayChannel> GatewayChannelOf(const std::string &text)
{
    if (text.find('/') == std::string::npos)
        return std::nullopt;
    try {
        return platform::ReadGatewayChannel(QString::fromStdString(text));
    } catch (const UsageError &) {
        return std::nullopt;
    }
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
        if (const auto named = GatewayChannelOf(channel); named && named->channel != platform::AnyChannel)
            for (const std::size_t source : channels.asked)
                if (channels.gateways[source / 2] == named->gateway && int(source % 2) == named->channel)
                    return channels.names[source];
        throw UsageError(QStringLiteral("--dbc %1=...: this dump takes no such channel; it takes %2")
                             .arg(QString::fromStdString(channel), taken.join(QStringLiteral(", "))));
    };
}

ChannelResolver LogDbcChannels()
{
    return [](const std::string &channel) {
        const auto named = GatewayChannelOf(channel);
        if (!named || named->channel == platform::AnyChannel)
            return channel;
        const std::uint32_t ip = ntohl(named->gateway.ip);
        return "g" + std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF) + "c" +
               std::to_string(named->channel);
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
