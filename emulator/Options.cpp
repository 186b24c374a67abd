// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include "AddressText.h"
#include "CanFrame.h"
#include "ChannelIdentity.h"

namespace emulator {
namespace {

using platform::UsageError;

BusChoice Bus(const platform::CommandLine &line, const QString &option)
{
    const QString text = line.Value(option);
    if (text == QLatin1String("loop"))
        return {};
    if (text == QLatin1String("none"))
        return {BusChoice::None, {}, {}};
    const std::optional<platform::CanDeviceName> device = platform::ParseCanDevice(text);
    if (!device)
        line.RefuseValue(option, QStringLiteral("loop, none or PLUGIN:INTERFACE (socketcan:can0, virtualcan:can0)"));
    return {BusChoice::Plugin, device->plugin, device->interface};
}

std::optional<GeneratorChoice> Generator(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    GeneratorChoice generator;
    bool ok = false;
    generator.channel = parts[0].toInt(&ok);
    if (!ok || (generator.channel != 0 && generator.channel != 1))
        return std::nullopt;
    generator.rate = parts[1].toDouble(&ok);
    if (!ok || !(generator.rate > 0) || generator.rate > 100000)
        return std::nullopt;
    const QString id = parts.value(2, QStringLiteral("r"));
    if (id == QLatin1String("r"))
        generator.ids = GeneratorChoice::Random;
    else if (id == QLatin1String("i"))
        generator.ids = GeneratorChoice::Increment;
    else {
        generator.ids = GeneratorChoice::Fixed;
        generator.fixedId = id.toUInt(&ok, 16);
        generator.extended = id.size() > 3;
        if (!ok || id.size() > 8 || id.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
            || generator.fixedId > (generator.extended ? 0x1FFFFFFFu : 0x7FFu))
            return std::nullopt;
    }
    return generator;
}

} // namespace

platform::CommandLine GatewayCommandLine()
{
    platform::CommandLine line(
        QStringLiteral("corvane-gateway"), QStringLiteral("[OPTIONS]"),
        QStringLiteral("A software FERRIX-I/II gateway: CAN0 frames at UDP port P and CAN1 frames at\n"
                       "P + 1 (P from the stored configuration, %1 by default), sent to the host\n"
                       "port of the configuration; configuration commands at port 3000.")
            .arg(protocol::DefaultDevicePort));
    line.AddValue({QStringLiteral("listen")}, QStringLiteral("ADDRESS"),
                  QStringLiteral("IPv4 address to listen on (default 127.0.0.1). While it is a loopback "
                                 "address, everything goes to 127.0.0.1, whatever host address the "
                                 "configuration holds."));
    line.AddValue({QStringLiteral("can0")}, QStringLiteral("BUS"),
                  QStringLiteral("CAN0's bus: loop (CAN0 wired to CAN1, the default), none, or a Qt Serial "
                                 "Bus device as PLUGIN:INTERFACE (socketcan:can0)."));
    line.AddValue({QStringLiteral("can1")}, QStringLiteral("BUS"), QStringLiteral("CAN1's bus, as for --can0."));
    line.AddValue({QStringLiteral("state")}, QStringLiteral("FILE"),
                  QStringLiteral("keep the configuration in FILE across restarts."));
    line.AddValue({QStringLiteral("mac")}, QStringLiteral("MAC"),
                  QStringLiteral("MAC address to report (default 02:43:56:47:57:01)."));
    line.AddValue({QStringLiteral("config-port")}, QStringLiteral("PORT"),
                  QStringLiteral("configuration port (default 3000)."));
    line.AddValue({QStringLiteral("batch")}, QStringLiteral("N"),
                  QStringLiteral("at most N records in a datagram to the host (1-1000, default 50)."));
    line.AddValue({QStringLiteral("batch-wait")}, QStringLiteral("MS"),
                  QStringLiteral("wait up to MS ms for more records before sending (default 0: send what "
                                 "arrived together)."));
    line.AddFlag({QStringLiteral("no-pacing")}, QStringLiteral("loop: frames take no time on the wire."));
    line.AddValue({QStringLiteral("generate")}, QStringLiteral("CHANNEL:RATE[:ID]"),
                  QStringLiteral("another node sends RATE frames a second on CHANNEL's bus (0 or 1); ID is r "
                                 "(random standard), i (counting up) or a hex identifier (more than 3 "
                                 "digits: extended). Each --generate adds a node."));
    line.AddValue({QStringLiteral("generate-count")}, QStringLiteral("N"),
                  QStringLiteral("each node stops after N frames."));
    line.AddFlag({QStringLiteral("v"), QStringLiteral("verbose")},
                 QStringLiteral("one line per frame on standard error, candump style."));
    line.SetEpilogue(QStringLiteral(
        "SIGUSR1 prints the counters; SIGINT and SIGTERM stop the gateway, which prints\n"
        "them too. Exit status: 0 after a stop, 1 when it cannot start or run, 2 for a\n"
        "bad command line."));
    return line;
}

GatewayOptions ReadOptions(const platform::CommandLine &line)
{
    if (!line.Positional().isEmpty())
        throw UsageError(QStringLiteral("unexpected argument '%1'").arg(line.Positional().first()));
    GatewayOptions options;
    if (const std::optional<std::uint32_t> listen = line.Ipv4(QStringLiteral("listen")))
        options.listen = platform::AddressText(*listen);
    options.configPort = line.Port(QStringLiteral("config-port")).value_or(options.configPort);
    for (int channel = 0; channel < 2; ++channel) {
        const QString name = QLatin1String(protocol::ChannelName(channel));
        if (line.IsSet(name))
            options.buses[std::size_t(channel)] = Bus(line, name);
    }
    if ((options.buses[0].kind == BusChoice::Loop) != (options.buses[1].kind == BusChoice::Loop))
        throw UsageError(QStringLiteral("loop wires CAN0 to CAN1: give it to both channels or to neither"));
    options.stateFile = line.Value(QStringLiteral("state"));
    options.mac = line.Mac(QStringLiteral("mac")).value_or(options.mac);
    options.batchRecords = int(line.Number(QStringLiteral("batch"), 1, 1000).value_or(options.batchRecords));
    options.batchWaitMs = int(line.Number(QStringLiteral("batch-wait"), 0, 1000).value_or(options.batchWaitMs));
    options.paced = !line.IsSet(QStringLiteral("no-pacing"));
    for (const QString &generate : line.Values(QStringLiteral("generate"))) {
        const std::optional<GeneratorChoice> generator = Generator(generate);
        if (!generator)
            line.RefuseValue(QStringLiteral("generate"),
                             QStringLiteral("CHANNEL:RATE[:ID] with CHANNEL 0 or 1, RATE frames a second (up to "
                                            "100000) and ID r (random), i (counting up) or a hex identifier"),
                             generate);
        options.generators.push_back(*generator);
    }
    if (const std::optional<long long> count = line.Number(QStringLiteral("generate-count"), 1, 1000000000)) {
        if (options.generators.empty())
            throw UsageError(QStringLiteral("--generate-count needs --generate"));
        for (GeneratorChoice &generator : options.generators)
            generator.count = std::uint64_t(*count);
    }
    options.verbose = line.IsSet(QStringLiteral("verbose"));
    return options;
}

} // namespace emulator
