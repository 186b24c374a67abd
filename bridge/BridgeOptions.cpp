// SPDX-License-Identifier: GPL-3.0-or-later
#include "BridgeOptions.h"

#include "BitTiming.h"
#include "GatewayChannel.h"

namespace bridge {
namespace {

using platform::UsageError;

// The channel's name with its device port, "127.0.0.1:4000/can0", so that
// two ways of writing one channel compare equal.
QString ChannelName(const QString &gateway)
{
    return platform::ReadGatewayChannel(gateway).Name();
}

ChannelPair Pair(const QString &gateway, const QString &device)
{
    ChannelName(gateway); // refuses a name that gives no channel
    const std::optional<platform::CanDeviceName> name = platform::ParseCanDevice(device);
    if (!name)
        throw UsageError(QStringLiteral("'%1' names no Qt Serial Bus device: write PLUGIN:INTERFACE, "
                                        "such as socketcan:vcan0 or virtualcan:can0")
                             .arg(device));
    return {gateway, name->plugin, name->interface};
}

} // namespace

platform::CommandLine BridgeCommandLine()
{
    platform::CommandLine line(
        QStringLiteral("corvane-bridge"),
        QStringLiteral("[OPTIONS] GATEWAY_CHANNEL PLUGIN:INTERFACE\n"
                       "                      [GATEWAY_CHANNEL PLUGIN:INTERFACE]..."),
        QStringLiteral(
            "Forwards CAN frames both ways between a channel of a FERRIX-I/II gateway and\n"
            "a Qt Serial Bus device, so that the device's bus carries the gateway's\n"
            "traffic: corvane-bridge 192.168.0.101/can0 socketcan:vcan0. More pairs\n"
            "bridge more channels in the same run, the gateway's other one and those of\n"
            "other gateways: the gateways of a bench send to one host port, which only\n"
            "one program can hold, and the bridge tells their frames apart by the\n"
            "address and port they come from.\n"
            "\n"
            "GATEWAY_CHANNEL is ADDRESS[:DEVICE_PORT]/can0 or /can1 (device port %1 by\n"
            "default; CAN1 answers at the port after it). PLUGIN:INTERFACE is any Qt\n"
            "Serial Bus device: socketcan:vcan0, socketcan:can0, virtualcan:can0...\n"
            "\n"
            "The options hold for every gateway channel of the run.")
            .arg(protocol::DefaultDevicePort));
    line.AddValue({QStringLiteral("P"), QStringLiteral("host-port")}, QStringLiteral("PORT"),
                  QStringLiteral("local port the gateway sends to (default %1, or CORVANE_HOST_PORT from "
                                 "the environment).")
                      .arg(protocol::DefaultHostPort));
    line.AddValue({QStringLiteral("b"), QStringLiteral("bitrate")}, QStringLiteral("RATE"),
                  QStringLiteral("write this bit rate (bits a second) into the gateway's configuration for "
                                 "the channel before bridging."));
    line.AddValue({QStringLiteral("config-port")}, QStringLiteral("PORT"),
                  QStringLiteral("the gateway's configuration port (default 3000)."));
    line.SetEpilogue(QStringLiteral(
        "SIGUSR1 prints how many frames went each way and how many were dropped;\n"
        "SIGINT and SIGTERM stop the bridge, which prints them too. Exit status: 0\n"
        "after a stop, 1 when a device cannot connect or is lost, 2 for a bad command\n"
        "line."));
    return line;
}

BridgeOptions ReadOptions(const platform::CommandLine &line)
{
    const QStringList positional = line.Positional();
    if (positional.isEmpty() || positional.size() % 2 != 0)
        throw UsageError(QStringLiteral("give pairs GATEWAY_CHANNEL PLUGIN:INTERFACE, one for each channel to bridge"));
    BridgeOptions options;
    for (qsizetype i = 0; i < positional.size(); i += 2)
        options.pairs.push_back(Pair(positional[i], positional[i + 1]));
    // Two bridges of one channel would each send the other's frames again.
    for (std::size_t i = 0; i < options.pairs.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const QString channel = ChannelName(options.pairs[i].gateway);
            if (channel == ChannelName(options.pairs[j].gateway))
                throw UsageError(QStringLiteral("'%1' and '%2' both name the gateway channel %3: bridge each "
                                                "channel in one pair")
                                     .arg(options.pairs[j].gateway, options.pairs[i].gateway, channel));
        }
    }
    options.hostPort = line.Port(QStringLiteral("host-port"));
    options.configPort = line.Port(QStringLiteral("config-port"));
    if (line.IsSet(QStringLiteral("bitrate"))) {
        const std::optional<long long> rate = platform::ParseWholeNumber(line.Value(QStringLiteral("bitrate")), 1, 1000000);
        if (!rate || !protocol::TimingForBitRate(int(*rate)))
            line.RefuseValue(QStringLiteral("bitrate"),
                             QStringLiteral("a bit rate the gateway's controller makes exactly (bits a second, "
                                            "such as 500000)"));
        options.bitRate = int(*rate);
    }
    return options;
}

} // namespace bridge
