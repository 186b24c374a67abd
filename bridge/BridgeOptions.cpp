#include "BridgeOptions.h"

#include "BitTiming.h"
#include "GatewayChannel.h"

#include <QCommandLineParser>

namespace bridge {
namespace {

using Refusal = platform::CommandLineRefusal;

std::uint16_t Port(const QString &option, const QString &text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw Refusal{QStringLiteral("--%1 takes a port from 1 to 65535, not '%2'").arg(option, text)};
    return std::uint16_t(port);
}

// The channel's name with its device port, "127.0.0.1:4000/can0", so that
// two ways of writing one channel compare equal.
QString ChannelName(const QString &gateway)
{
    QString error;
    const std::optional<canbus::GatewayChannel> channel = canbus::ParseGatewayChannel(gateway, &error);
    if (!channel)
        throw Refusal{error};
    return channel->Name();
}

ChannelPair Pair(const QString &gateway, const QString &device)
{
    ChannelName(gateway); // refuses a name that gives no channel
    const qsizetype colon = device.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == device.size() - 1)
        throw Refusal{QStringLiteral("'%1' names no Qt Serial Bus device: write PLUGIN:INTERFACE, "
                                     "such as socketcan:vcan0 or virtualcan:can0")
                          .arg(device)};
    return {gateway, device.left(colon), device.mid(colon + 1)};
}

BridgeOptions Read(const QCommandLineParser &parser)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() || positional.size() % 2 != 0 || positional.size() > 4)
        throw Refusal{QStringLiteral("give one or two pairs GATEWAY_CHANNEL PLUGIN:INTERFACE")};
    BridgeOptions options;
    for (qsizetype i = 0; i < positional.size(); i += 2)
        options.pairs.push_back(Pair(positional[i], positional[i + 1]));
    // Two bridges of one channel would each send the other's frames again.
    if (options.pairs.size() == 2 && ChannelName(options.pairs[0].gateway) == ChannelName(options.pairs[1].gateway))
        throw Refusal{QStringLiteral("both pairs bridge the gateway channel %1 ('%2' and '%3'): "
                                     "a second pair bridges the other channel")
                          .arg(ChannelName(options.pairs[0].gateway), options.pairs[0].gateway,
                               options.pairs[1].gateway)};
    if (parser.isSet(QStringLiteral("host-port")))
        options.hostPort = Port(QStringLiteral("host-port"), parser.value(QStringLiteral("host-port")));
    if (parser.isSet(QStringLiteral("config-port")))
        options.configPort = Port(QStringLiteral("config-port"), parser.value(QStringLiteral("config-port")));
    if (parser.isSet(QStringLiteral("bitrate"))) {
        const QString text = parser.value(QStringLiteral("bitrate"));
        bool ok = false;
        options.bitRate = text.toInt(&ok);
        if (!ok || !protocol::TimingForBitRate(*options.bitRate))
            throw Refusal{QStringLiteral("--bitrate takes a bit rate the gateway's controller makes "
                                         "exactly (bits a second, such as 500000), not '%1'")
                              .arg(text)};
    }
    return options;
}

} // namespace

ParsedCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("P"), QStringLiteral("host-port")},
                                        QString(), QStringLiteral("port")));
    parser.addOption(QCommandLineOption(QStringLiteral("config-port"), QString(), QStringLiteral("port")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("b"), QStringLiteral("bitrate")},
                                        QString(), QStringLiteral("rate")));
    return platform::ParseProgramCommandLine<BridgeOptions>(parser, arguments, Read);
}

QString HelpText()
{
    return QStringLiteral(
        "Usage: corvane-bridge [OPTIONS] GATEWAY_CHANNEL PLUGIN:INTERFACE\n"
        "                      [GATEWAY_CHANNEL PLUGIN:INTERFACE]\n"
        "\n"
        "Forwards CAN frames both ways between a channel of a FERRIX-I/II gateway and\n"
        "a Qt Serial Bus device, so that the device's bus carries the gateway's\n"
        "traffic: corvane-bridge 192.168.0.101/can0 socketcan:vcan0. A second pair\n"
        "bridges the gateway's other channel in the same run; the gateway sends both\n"
        "channels to one host port, which only one program can hold.\n"
        "\n"
        "GATEWAY_CHANNEL is ADDRESS[:DEVICE_PORT]/can0 or /can1 (device port 4000 by\n"
        "default; CAN1 answers at the port after it). PLUGIN:INTERFACE is any Qt\n"
        "Serial Bus device: socketcan:vcan0, socketcan:can0, virtualcan:can0...\n"
        "\n"
        "Options, for every gateway channel of the run:\n"
        "  -P, --host-port PORT    local port the gateway sends to (default 4800, or\n"
        "                          CORVANE_HOST_PORT from the environment).\n"
        "  -b, --bitrate RATE      write this bit rate (bits a second) into the gateway's\n"
        "                          configuration for the channel before bridging.\n"
        "  --config-port PORT      the gateway's configuration port (default 3000).\n"
        "  -h, --help              show this text.\n"
        "  --version               show the version.\n"
        "\n"
        "SIGUSR1 prints how many frames went each way and how many were dropped;\n"
        "SIGINT and SIGTERM stop the bridge, which prints them too. Exit status: 0\n"
        "after a stop, 1 when a device cannot connect or is lost, 2 for a bad command\n"
        "line.\n");
}

} // namespace bridge
