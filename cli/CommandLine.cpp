#include "CommandLine.h"

#include "Errors.h"
#include "Output.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>

namespace cli {
namespace {

// Width of the column that names the options in a help text.
constexpr int NameColumn = 26;

QString DisplayOf(const QStringList &names)
{
    QStringList shown;
    for (const QString &name : names)
        shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    return shown.join(QLatin1Char('/'));
}

QString HelpLine(const QStringList &names, const QString &valueName, const QString &help)
{
    QStringList shown;
    for (const QString &name : names)
        shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString left = QStringLiteral("  ") + shown.join(QStringLiteral(", "));
    if (!valueName.isEmpty())
        left += QLatin1Char(' ') + valueName;
    QString line = left.size() < NameColumn ? left.leftJustified(NameColumn)
                                            : left + QLatin1Char('\n') + QString(NameColumn, QLatin1Char(' '));
    // Continuation lines of the help keep to the help column.
    line += QString(help).replace(QLatin1Char('\n'),
                                  QLatin1Char('\n') + QString(NameColumn, QLatin1Char(' ')));
    return line + QLatin1Char('\n');
}

} // namespace

std::uint32_t Ipv4(const QString &what, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    bool ok = parts.size() == 4;
    std::uint32_t address = 0;
    for (const QString &part : parts) {
        if (!ok)
            break;
        const bool digits = !part.isEmpty() && part.size() <= 3
            && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        const uint value = part.toUInt(&ok, 10);
        ok = digits && ok && value <= 255;
        address = (address << 8) | value;
    }
    if (!ok)
        throw UsageError(QStringLiteral("%1 takes an IPv4 address such as 127.0.0.1, not '%2'")
                             .arg(what, text));
    return htonl(address);
}

CommandLine::CommandLine(const QString &command, const QString &synopsis,
                         const QString &description)
    : command(command), synopsis(synopsis), description(description)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    AddFlag({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this text"));
}

void CommandLine::AddFlag(const QStringList &names, const QString &help)
{
    AddValue(names, QString(), help);
}

void CommandLine::AddValue(const QStringList &names, const QString &valueName, const QString &help)
{
    parser.addOption(QCommandLineOption(names, help, valueName));
    for (const QString &name : names)
        displayNames.insert(name, DisplayOf(names));
    optionsHelp += HelpLine(names, valueName, help);
}

void CommandLine::AddGatewayOptions()
{
    AddValue({QStringLiteral("a"), QStringLiteral("address")}, QStringLiteral("IPV4"),
             QStringLiteral("the gateway's address (needed)"));
    AddValue({QStringLiteral("p"), QStringLiteral("device-port")}, QStringLiteral("PORT"),
             QStringLiteral("the gateway's CAN0 port; CAN1 is PORT + 1 (4000)"));
    AddValue({QStringLiteral("P"), QStringLiteral("host-port")}, QStringLiteral("PORT"),
             QStringLiteral("the port the gateway sends to (4800)"));
    AddValue({QStringLiteral("bind")}, QStringLiteral("ADDRESS"),
             QStringLiteral("the local address to bind (0.0.0.0)"));
}

bool CommandLine::Parse(const QStringList &arguments)
{
    if (!parser.parse(QStringList{command} + arguments)) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        throw UsageError(error);
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintResult(HelpText());
        return false;
    }
    return true;
}

bool CommandLine::IsSet(const QString &name) const { return parser.isSet(name); }

QString CommandLine::Value(const QString &name) const { return parser.value(name); }

QStringList CommandLine::Values(const QString &name) const { return parser.values(name); }

QString CommandLine::Display(const QString &name) const { return displayNames.value(name, name); }

long long CommandLine::Number(const QString &name, long long low, long long high,
                              long long fallback) const
{
    if (!parser.isSet(name))
        return fallback;
    const QString text = parser.value(name);
    bool ok = false;
    const long long value = text.toLongLong(&ok, 10);
    if (!ok || value < low || value > high)
        throw UsageError(QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'")
                             .arg(Display(name))
                             .arg(low)
                             .arg(high)
                             .arg(text));
    return value;
}

double CommandLine::Decimal(const QString &name, double fallback) const
{
    if (!parser.isSet(name))
        return fallback;
    const QString text = parser.value(name);
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The comparison also turns away a NaN.
    if (!ok || !(value >= 0) || qIsInf(value))
        throw UsageError(QStringLiteral("%1 takes a number of at least 0, not '%2'")
                             .arg(Display(name), text));
    return value;
}

QStringList CommandLine::Positional() const { return parser.positionalArguments(); }

GatewayAddress CommandLine::Gateway() const
{
    GatewayAddress gateway;
    if (!parser.isSet(QStringLiteral("address")))
        throw UsageError(QStringLiteral("-a/--address is needed: the gateway's IPv4 address"));
    gateway.device = Ipv4(Display(QStringLiteral("address")), parser.value(QStringLiteral("address")));
    gateway.devicePort =
        std::uint16_t(Number(QStringLiteral("device-port"), 1, 65534, gateway.devicePort));
    gateway.hostPort = std::uint16_t(Number(QStringLiteral("host-port"), 1, 65535, gateway.hostPort));
    if (parser.isSet(QStringLiteral("bind")))
        gateway.bind = Ipv4(Display(QStringLiteral("bind")), parser.value(QStringLiteral("bind")));
    return gateway;
}

QString CommandLine::HelpText() const
{
    return QStringLiteral("Usage: corvane-cli %1 %2\n\n%3\n\nOptions:\n%4")
        .arg(command, synopsis, description, optionsHelp);
}

} // namespace cli
