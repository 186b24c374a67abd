// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "UdpSocket.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace platform {

// CAN1 answers at the port after CAN0's, so both must be ports.
constexpr std::uint16_t HighestDevicePort = 65534;

// Where a gateway answers: its address and its device port P, CAN0 at P and
// CAN1 at P + 1.
struct GatewayAddress {
    std::uint32_t ip = 0; // network byte order
    std::uint16_t devicePort = protocol::DefaultDevicePort;

    // The UDP address of a channel's frames.
    SocketAddress Channel(int channel) const { return {ip, protocol::ChannelPort(devicePort, channel)}; }
    // "192.168.0.101:4000".
    QString Text() const;

    friend bool operator==(const GatewayAddress &a, const GatewayAddress &b)
    {
        return a.ip == b.ip && a.devicePort == b.devicePort;
    }
};

// Whether a channel's port of one gateway is a channel's port of the other
// (one's CAN1 the other's CAN0, or both the same gateway's), so that their
// datagrams, which only their source tells apart, cannot be.
inline bool PortsOverlap(const GatewayAddress &a, const GatewayAddress &b)
{
    return a.ip == b.ip && std::abs(int(a.devicePort) - int(b.devicePort)) <= 1;
}

// Both channels of a gateway, where a name says "any".
constexpr int AnyChannel = -1;

// "can0", "can1" or "any", as logs, filters and channel names write them.
inline const char *ChannelName(int channel)
{
    return channel == 0 ? "can0" : channel == 1 ? "can1" : "any";
}
// The channel a name's CHANNEL gives: 0, 1 or AnyChannel; none for another.
std::optional<int> ChannelOfName(QStringView text);

// One channel of one gateway, or both, as a name gives it:
// ADDRESS[:DEVICE_PORT]/CHANNEL with CHANNEL can0, can1 or any, such as
// "192.168.0.101/can0" or "127.0.0.1:4100/any".
struct GatewayChannel {
    GatewayAddress gateway;
    int channel = 0; // 0, 1 or AnyChannel

    // The name that gives this channel, "192.168.0.101:4000/can0".
    QString Name() const;
};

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
