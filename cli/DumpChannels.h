// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FrameSelection.h"
#include "GatewayChannel.h"

#include <QStringList>
#include <cstddef>
#include <string>
#include <vector>

namespace cli {

// The gateway channels one dump takes, however many gateways they belong
// to, and the interface name each has in its lines.
struct DumpChannels {
    std::vector<platform::GatewayAddress> gateways; // in the order the arguments name them
    FrameSelection selection;
    std::vector<std::string> names; // of each gateway's channel, at its protocol::ChannelIndex
    std::vector<std::size_t> asked; // the channels the arguments name, by their protocol::ChannelIndex

    // "192.168.0.102:4000/can1", of the channel at index source.
    QString ChannelText(std::size_t source) const;
};

// Reads candump's interface arguments, each a channel (read under rules)
// with its filters, and the --name values CHANNEL=NAME. Channels are named
// as protocol::GatewayChannel::LogName names them unless --name gives them
// a name. Refused as a UsageError that names the arguments: a
// gateway's channel named twice in names that give the address (an "any"
// beside one of its channels too), two gateways whose channels share a
// port, a --name of no channel taken or of bad form, and two channels of one
// name.
DumpChannels ReadDumpChannels(const QStringList &interfaces, const QStringList &givenNames,
                              const platform::ChannelNameRules &rules);

// A name a log's interface may have: 1 to 15 letters, digits, '_', '-' or
// '.', as Linux's interface names and so canplayer take them.
bool IsInterfaceName(QStringView name);

} // namespace cli
