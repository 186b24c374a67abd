#include "Options.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QRegularExpression>

namespace emulator {
namespace {

using Refusal = platform::CommandLineRefusal;

long long Number(const QString &option, const QString &text, long long low, long long high)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok || value < low || value > high)
        throw Refusal{QStringLiteral("--%1 takes a whole number from %2 to %3, not '%4'")
                          .arg(option).arg(low).arg(high).arg(text)};
    return value;
}

BusChoice Bus(const QString &option, const QString &text)
{
    if (text == QLatin1String("loop"))
        return {};
    if (text == QLatin1String("none"))
        return {BusChoice::None, {}, {}};
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == text.size() - 1)
        throw Refusal{QStringLiteral("--%1 takes loop, none or PLUGIN:INTERFACE "
                                     "(socketcan:can0, virtualcan:can0), not '%2'")
                          .arg(option, text)};
    return {BusChoice::Plugin, text.left(colon), text.mid(colon + 1)};
}

std::array<std::uint8_t, 6> Mac(const QString &text)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:-]")));
    std::array<std::uint8_t, 6> mac{};
    bool ok = parts.size() == 6;
    for (int i = 0; ok && i < 6; ++i) {
        mac[std::size_t(i)] = std::uint8_t(parts[i].toUInt(&ok, 16));
        ok = ok && parts[i].size() == 2;
    }
    if (!ok)
        throw Refusal{QStringLiteral("--mac takes six hex bytes such as 02:43:56:47:57:01, not '%1'")
                          .arg(text)};
    return mac;
}

GeneratorChoice Generator(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    const Refusal refusal{QStringLiteral("--generate takes CHANNEL:RATE[:ID] with CHANNEL 0 or 1, "
                                         "RATE frames a second (up to 100000) and ID r (random), "
                                         "i (counting up) or a hex identifier, not '%1'")
                              .arg(text)};
    if (parts.size() < 2 || parts.size() > 3)
        throw refusal;
    GeneratorChoice generator;
    bool ok = false;
    generator.channel = parts[0].toInt(&ok);
    if (!ok || (generator.channel != 0 && generator.channel != 1))
        throw refusal;
    generator.rate = parts[1].toDouble(&ok);
    if (!ok || !(generator.rate > 0) || generator.rate > 100000)
        throw refusal;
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
            throw refusal;
    }
    return generator;
}

GatewayOptions Read(const QCommandLineParser &parser)
{
    if (!parser.positionalArguments().isEmpty())
        throw Refusal{QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first())};
    GatewayOptions options;
    if (parser.isSet(QStringLiteral("listen"))) {
        options.listen = parser.value(QStringLiteral("listen"));
        if (QHostAddress(options.listen).protocol() != QAbstractSocket::IPv4Protocol)
            throw Refusal{QStringLiteral("--listen takes an IPv4 address, not '%1'").arg(options.listen)};
    }
    if (parser.isSet(QStringLiteral("config-port")))
        options.configPort = std::uint16_t(
            Number(QStringLiteral("config-port"), parser.value(QStringLiteral("config-port")), 1, 65535));
    for (int channel = 0; channel < 2; ++channel) {
        const QString name = QStringLiteral("can%1").arg(channel);
        if (parser.isSet(name))
            options.buses[std::size_t(channel)] = Bus(name, parser.value(name));
    }
    if ((options.buses[0].kind == BusChoice::Loop) != (options.buses[1].kind == BusChoice::Loop))
        throw Refusal{QStringLiteral("loop wires CAN0 to CAN1: give it to both channels or to neither")};
    options.stateFile = parser.value(QStringLiteral("state"));
    if (parser.isSet(QStringLiteral("mac")))
        options.mac = Mac(parser.value(QStringLiteral("mac")));
    if (parser.isSet(QStringLiteral("batch")))
        options.batchRecords = int(Number(QStringLiteral("batch"), parser.value(QStringLiteral("batch")), 1, 1000));
    if (parser.isSet(QStringLiteral("batch-wait")))
        options.batchWaitMs =
            int(Number(QStringLiteral("batch-wait"), parser.value(QStringLiteral("batch-wait")), 0, 1000));
    options.paced = !parser.isSet(QStringLiteral("no-pacing"));
    for (const QString &generate : parser.values(QStringLiteral("generate")))
        options.generators.push_back(Generator(generate));
    if (parser.isSet(QStringLiteral("generate-count"))) {
        if (options.generators.empty())
            throw Refusal{QStringLiteral("--generate-count needs --generate")};
        const auto count = std::uint64_t(Number(
            QStringLiteral("generate-count"), parser.value(QStringLiteral("generate-count")), 1,
            1000000000));
        for (GeneratorChoice &generator : options.generators)
            generator.count = count;
    }
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    return options;
}

} // namespace

ParsedCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QString valued[] = {QStringLiteral("listen"), QStringLiteral("config-port"),
                              QStringLiteral("can0"),   QStringLiteral("can1"),
                              QStringLiteral("state"),  QStringLiteral("mac"),
                              QStringLiteral("batch"),  QStringLiteral("batch-wait"),
                              QStringLiteral("generate"), QStringLiteral("generate-count")};
    for (const QString &name : valued)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("no-pacing")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("verbose")}));
    return platform::ParseProgramCommandLine<GatewayOptions>(parser, arguments, Read);
}

QString HelpText()
{
    return QStringLiteral(
        "Usage: corvane-gateway [OPTIONS]\n"
        "\n"
        "A software FERRIX-I/II gateway: CAN0 frames at UDP port P and CAN1 frames at\n"
        "P + 1 (P from the stored configuration, 4000 by default), sent to the host\n"
        "port of the configuration; configuration commands at port 3000.\n"
        "\n"
        "Options:\n"
        "  --listen ADDRESS        IPv4 address to listen on (default 127.0.0.1). While it\n"
        "                          is a loopback address, everything goes to 127.0.0.1,\n"
        "                          whatever host address the configuration holds.\n"
        "  --can0 BUS, --can1 BUS  loop (CAN0 wired to CAN1, the default), none, or a Qt\n"
        "                          Serial Bus device as PLUGIN:INTERFACE (socketcan:can0).\n"
        "  --state FILE            keep the configuration in FILE across restarts.\n"
        "  --mac MAC               MAC address to report (default 02:43:56:47:57:01).\n"
        "  --config-port PORT      configuration port (default 3000).\n"
        "  --batch N               at most N records in a datagram to the host (1-1000,\n"
        "                          default 50).\n"
        "  --batch-wait MS         wait up to MS ms for more records before sending\n"
        "                          (default 0: send what arrived together).\n"
        "  --no-pacing             loop: frames take no time on the wire.\n"
        "  --generate CHANNEL:RATE[:ID]\n"
        "                          another node sends RATE frames a second on CHANNEL's\n"
        "                          bus (0 or 1); ID is r (random standard), i (counting\n"
        "                          up) or a hex identifier (more than 3 digits: extended).\n"
        "                          Each --generate adds a node.\n"
        "  --generate-count N      each node stops after N frames.\n"
        "  -v, --verbose           one line per frame on standard error, candump style.\n"
        "  -h, --help              show this text.\n"
        "  --version               show the version.\n"
        "\n"
        "SIGUSR1 prints the counters; SIGINT and SIGTERM stop the gateway, which prints\n"
        "them too. Exit status: 0 after a stop, 1 when it cannot start or run, 2 for a\n"
        "bad command line.\n");
}

} // namespace emulator
