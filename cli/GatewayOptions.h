// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommandLine.h"
#include "GatewayAddress.h"
#include "GatewayChannel.h"

#include <QString>
#include <QStringList>

namespace cli {

// What a command sends to the gateway.
enum class GatewayUse {
    // CAN frames, to the device port P (CAN0) and P + 1 (CAN1).
    Traffic,
    // Settings, to the configuration port alone: -p means nothing, and is
    // refused.
    Settings,
};

// -a/--address, -p/--device-port, -P/--host-port, --bind; names says
// whether the command takes gateway channel names, which may give the
// address instead of -a.
void AddGatewayOptions(platform::CommandLine &line, GatewayUse use, bool names);

// The help lines of those options, as every command that sends frames
// shows them.
QString GatewayOptionsHelp();

// The rules a gateway channel name on this line is read under: with -a (and
// -p) given, a name is CHANNEL alone, as can-utils writes it; without, it
// names the gateway: 192.168.0.101/can0. A value of -a or -p of another form
// is a UsageError.
platform::ChannelNameRules ChannelRules(const platform::CommandLine &line, GatewayUse use, bool any);

// The gateway from -a, -p, -P and --bind; without -a a UsageError, as
// nothing is sent to a gateway nobody named.
GatewayAddress ReadGateway(const platform::CommandLine &line, GatewayUse use);

// The gateway that channel names gave (read under ChannelRules), with -P and
// --bind.
GatewayAddress ReadGateway(const platform::CommandLine &line, const platform::GatewayAddress &named);

} // namespace cli
