// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Addresses.h"
#include "CanFrame.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Which gateway's channel a frame, a log line or a name is of, as every
// program, the logs and the readers of logs name it.
namespace protocol {

// CAN1 answers at the port after CAN0's, so both must be ports.
constexpr std::uint16_t HighestDevicePort = 65534;

// Both channels of a gateway, where a name says "any".
constexpr int AnyChannel = -1;

// "can0", "can1" or "any", as logs, filters and channel names write them.
const char *ChannelName(int channel);
// The channel a name's CHANNEL or a log's interface gives: 0, 1 or
// AnyChannel; none for another.
std::optional<int> ChannelOfName(std::string_view text);
std::optional<int> ChannelOfName(QStringView text);

// Where a gateway answers: its address and its device port P, CAN0 at P and
// CAN1 at P + 1.
struct GatewayAddress {
    std::uint32_t ip = 0; // network byte order
    std::uint16_t devicePort = DefaultDevicePort;

    // The UDP address of a channel's frames.
    UdpAddress Channel(int channel) const { return {ip, ChannelPort(devicePort, channel)}; }
    // "192.168.0.101:4000".
    QString Text() const;

    friend bool operator==(const GatewayAddress &a, const GatewayAddress &b)
    {
        return a.ip == b.ip && a.devicePort == b.devicePort;
    }
};

// The channels of the gateways one program takes, numbered in one row: the
// first gateway's CAN0 and CAN1, then the second's, and so on.
constexpr std::size_t ChannelIndex(std::size_t gatewayPlace, int channel)
{
    return 2 * gatewayPlace + std::size_t(channel);
}

// One channel of one gateway, or both, as a name gives it:
// ADDRESS[:DEVICE_PORT]/CHANNEL with CHANNEL can0, can1 or any, such as
// "192.168.0.101/can0" or "127.0.0.1:4100/any".
struct GatewayChannel {
    GatewayAddress gateway;
    int channel = 0; // 0, 1 or AnyChannel

    // The channel at index of gateways' channels (ChannelIndex).
    static GatewayChannel At(const std::vector<GatewayAddress> &gateways, std::size_t index);
    // Its index among gateways' channels; none where its gateway is not
    // among them or it stands for both channels.
    std::optional<std::size_t> Index(const std::vector<GatewayAddress> &gateways) const;

    // The name that gives this channel, "192.168.0.101:4000/can0".
    QString Name() const;
    // Its interface in the lines of a dump of gateways: can0 or can1 where
    // there is one gateway; of several, g<third octet>.<fourth octet>c<channel>
    // (192.168.0.102/can1: g0.102c1), or where two gateways share those
    // octets g<fourth octet>p<device port>c<channel> (g101p4000c0), at most
    // 15 characters as canplayer takes them. Empty where the gateway is not
    // among gateways.
    QString LogName(const std::vector<GatewayAddress> &gateways) const;
    // Its interface in a dump of gateways that its last two octets tell
    // apart (g0.102c1), the name a log of unknown gateways most often has.
    QString OctetsLogName() const;

    // What a channel name says: ADDRESS[:DEVICE_PORT]/CHANNEL, or CHANNEL
    // alone, a channel of a gateway given elsewhere.
    struct Parsed {
        std::optional<std::uint32_t> ip;
        std::optional<std::uint16_t> devicePort;
        int channel = 0; // 0, 1 or AnyChannel

        // The channel, with what the name leaves out taken from given.
        GatewayChannel Under(const GatewayAddress &given) const;
    };
    // None for a text of another form: an address that is no IPv4 address,
    // a device port outside 1 to HighestDevicePort, another CHANNEL.
    static std::optional<Parsed> Parse(QStringView name);
};

} // namespace protocol
