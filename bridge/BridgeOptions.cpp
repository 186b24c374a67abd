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
                       "                      [GATEWAY_CHANNEL PLUGIN:INTERFACE]"),
        QStringLiteral(
            "Forwards CAN frames both ways between a channel of a FERRIX-I/II gateway and\n"
            "a Qt Serial Bus device, so that the device's bus carries the gateway's\n"
            "traffic: corvane-bridge 192.168.0.101/can0 socketcan:vcan0. A second pair\n"
            "bridges the gateway's other channel in the same run; the gateway sends both\n"
            "channels to one host port, which only one program can hold.\n"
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
    if (positional.isEmpty() || positional.size() % 2 != 0 || positional.size() > 4)
        throw UsageError(QStringLiteral("give one or two pairs GATEWAY_CHANNEL PLUGIN:INTERFACE"));
    BridgeOptions options;
    for (qsizetype i = 0; i < positional.size(); i += 2)
        options.pairs.push_back(Pair(positional[i], positional[i + 1]));
    // Two bridges of one channel would each send the other's frames again.
    if (options.pairs.size() == 2 && ChannelName(options.pairs[0].gateway) == ChannelName(options.pairs[1].gateway))
        throw UsageError(QStringLiteral("both pairs bridge the gateway channel %1 ('%2' and '%3'): "
                                        "a second pair bridges the other channel")
                             .arg(ChannelName(options.pairs[0].gateway), options.pairs[0].gateway,
                                  options.pairs[1].gateway));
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
