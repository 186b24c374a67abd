// SPDX-License-Identifier: GPL-3.0-or-later
#include "DumpChannels.h"

#include "DumpFormat.h"
#include "Errors.h"

#include <QHash>
#include <algorithm>

namespace cli {
namespace {

std::size_t GatewayIndex(std::vector<platform::GatewayAddress> &gateways, const platform::GatewayAddress &gateway)
{
    const auto found = std::find(gateways.begin(), gateways.end(), gateway);
    if (found != gateways.end())
        return std::size_t(found - gateways.begin());
    gateways.push_back(gateway);
    return gateways.size() - 1;
}

// The gateways are distinct: where two overlap, one's CAN1 is the other's
// CAN0.
void RefuseSharedPorts(const std::vector<platform::GatewayAddress> &gateways, const std::vector<QString> &firstNamed)
{
    for (std::size_t i = 0; i < gateways.size(); ++i)
        for (std::size_t j = i + 1; j < gateways.size(); ++j)
            if (platform::PortsOverlap(gateways[i], gateways[j]))
                throw UsageError(QStringLiteral("'%1' and '%2' name gateways whose channels share port %3: "
                                                "it would be a channel of both")
                                     .arg(firstNamed[i], firstNamed[j])
                                     .arg(std::max(gateways[i].devicePort, gateways[j].devicePort)));
}

// The gateways and channels that candump's interface arguments name, and
// the frames they select. A channel named twice with its address is refused.
void ReadInterfaces(DumpChannels &read, const QStringList &interfaces, const platform::ChannelNameRules &rules)
{
    std::vector<QString> firstNamed;     // of each gateway, the argument that named it first
    QHash<std::size_t, QString> namedBy; // the argument that named a channel with its gateway's address
    read.selection = FrameSelection::Parse(interfaces, [&](QStringView interface) {
        const platform::GatewayChannel named = platform::ReadGatewayChannel(interface, rules);
        const std::size_t gateway = GatewayIndex(read.gateways, named.gateway);
        if (firstNamed.size() < read.gateways.size())
            firstNamed.push_back(interface.toString());
        for (int channel = 0; channel < 2; ++channel) {
            if (named.channel != protocol::AnyChannel && named.channel != channel)
                continue;
            const std::size_t source = protocol::ChannelIndex(gateway, channel);
            if (std::find(read.asked.begin(), read.asked.end(), source) == read.asked.end())
                read.asked.push_back(source);
            // candump's own names may come again with more filters; names
            // of several gateways say each channel once.
            if (!interface.contains(QLatin1Char('/')))
                continue;
            if (namedBy.contains(source))
                throw UsageError(QStringLiteral("'%1' and '%2' both name %3: name each channel once, with all "
                                                "its filters after the one name (ADDRESS/can0,123:7FF,124:7FF)")
                                     .arg(namedBy[source], interface.toString(), read.ChannelText(source)));
            namedBy.insert(source, interface.toString());
        }
        return FrameSelection::Interface{gateway, named.channel};
    });
    RefuseSharedPorts(read.gateways, firstNamed);
    std::sort(read.asked.begin(), read.asked.end());
}

// The log name of each channel: its own where --name gives one (CHANNEL=NAME),
// else dump's.
std::vector<QString> LogNames(const DumpChannels &read, const QStringList &givenNames,
                              const platform::ChannelNameRules &rules)
{
    std::vector<QString> names;
    for (std::size_t source = 0; source < 2 * read.gateways.size(); ++source)
        names.push_back(protocol::GatewayChannel::At(read.gateways, source).LogName(read.gateways));
    std::vector<bool> given(names.size(), false);
    platform::ChannelNameRules channelOnly = rules;
    channelOnly.any = false;
    for (const QString &value : givenNames) {
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        if (equals < 0)
            throw UsageError(QStringLiteral("--name takes CHANNEL=NAME (192.168.0.102/can1=gw2can1), not '%1'")
                                 .arg(value));
        const QString name = value.mid(equals + 1);
        if (!IsInterfaceName(name))
            throw UsageError(QStringLiteral("--name %1: a name is 1 to %2 letters, digits, '_', '-' or '.', "
                                            "as an interface's, not '%3'")
                                 .arg(value)
                                 .arg(DumpFormat::MaxNameChars)
                                 .arg(name));
        const platform::GatewayChannel channel = platform::ReadGatewayChannel(QStringView(value).left(equals), channelOnly);
        const std::optional<std::size_t> source = channel.Index(read.gateways);
        if (!source)
            throw UsageError(QStringLiteral("--name %1: the dump takes no channel of %2").arg(value, channel.gateway.Text()));
        if (given[*source])
            throw UsageError(QStringLiteral("--name names %1 twice").arg(read.ChannelText(*source)));
        given[*source] = true;
        names[*source] = name;
    }
    return names;
}

// Two channels the dump takes must not share a name; channels it does not
// take write no line.
void RefuseSharedNames(const DumpChannels &read, const std::vector<QString> &names)
{
    for (const std::size_t a : read.asked)
        for (const std::size_t b : read.asked)
            if (a < b && names[a] == names[b])
                throw UsageError(QStringLiteral("%1 and %2 would both be named %3 in the log: give them names "
                                                "of their own with --name CHANNEL=NAME")
                                     .arg(read.ChannelText(a), read.ChannelText(b), names[a]));
}

} // namespace

bool IsInterfaceName(QStringView name)
{
    if (name.isEmpty() || name.size() > qsizetype(DumpFormat::MaxNameChars))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-')
            || c == QLatin1Char('.');
    });
}

QString DumpChannels::ChannelText(std::size_t source) const
{
    return protocol::GatewayChannel::At(gateways, source).Name();
}

DumpChannels ReadDumpChannels(const QStringList &interfaces, const QStringList &givenNames,
                              const platform::ChannelNameRules &rules)
{
    DumpChannels read;
    ReadInterfaces(read, interfaces, rules);
    const std::vector<QString> names = LogNames(read, givenNames, rules);
    RefuseSharedNames(read, names);
    for (const QString &name : names)
        read.names.push_back(name.toStdString());
    return read;
}

} // namespace cli
