// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChannelIdentity.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace platform {

// A gateway and its channels are the protocol's (ChannelIdentity.h), under
// the names the programs' sockets and options know them by.
using protocol::GatewayAddress;
using protocol::GatewayChannel;

// Whether a channel's port of one gateway is a channel's port of the other
// (one's CAN1 the other's CAN0, or both the same gateway's), so that their
// datagrams, which only their source tells apart, cannot be.
inline bool PortsOverlap(const GatewayAddress &a, const GatewayAddress &b)
{
    return a.ip == b.ip && std::abs(int(a.devicePort) - int(b.devicePort)) <= 1;
}

// What a channel name may say where it is read, and what the program's own
// options say of its gateway already.
struct ChannelNameRules {
    // CHANNEL may be "any", both channels.
    bool any = false;
    // The name may give a device port; a program that reads no channel's
    // frames (only its settings) has no use for one.
    bool portAllowed = true;
    // The option that gives the gateway's address, as corvane-cli's -a does,
    // in refusals ("-a/--address"); empty where the program has none. With
    // it, a name may be CHANNEL alone, a channel of the gateway at ip; a name
    // that gives an address too is refused while ip is there.
    QString ipOption;
    std::optional<std::uint32_t> ip; // network byte order
    // The same for the device port: a name that gives one too is refused
    // while devicePort is there; without either, the port is the default.
    QString devicePortOption;
    std::optional<std::uint16_t> devicePort;
};

// The channel that name gives under rules. A name of another form, a name
// that gives what an option gives already, or a CHANNEL alone with no
// address given is a UsageError that names the text and the form.
GatewayChannel ReadGatewayChannel(QStringView name, const ChannelNameRules &rules = {});

} // namespace platform
