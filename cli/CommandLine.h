#pragma once

#include "GatewayAddress.h"

#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QStringList>

namespace cli {

// The options of one command, can-utils style (-n 5, -n5, -Lt a), its own
// beside the common ones. Every refusal is a UsageError that names the
// option or the value.
class CommandLine {
public:
    // synopsis follows "corvane-cli COMMAND" in the usage line.
    CommandLine(const QString &command, const QString &synopsis, const QString &description);

    void AddFlag(const QStringList &names, const QString &help);
    void AddValue(const QStringList &names, const QString &valueName, const QString &help);
    // -a/--address, -p/--device-port, -P/--host-port, --bind.
    void AddGatewayOptions();

    // False when --help was asked for; its text is then on standard output.
    bool Parse(const QStringList &arguments);

    bool IsSet(const QString &name) const;
    QString Value(const QString &name) const;
    // Every value of an option given more than once.
    QStringList Values(const QString &name) const;
    // The option's value as a whole number from low to high, or fallback when
    // the option is not given.
    long long Number(const QString &name, long long low, long long high, long long fallback) const;
    // The option's value as a decimal number of at least zero, or fallback.
    double Decimal(const QString &name, double fallback) const;
    QStringList Positional() const;
    // The common options; without -a a usage error, as nothing is sent to a
    // gateway nobody named.
    GatewayAddress Gateway() const;

    QString HelpText() const;
    // The option as refusals name it: "-n/--count".
    QString Display(const QString &name) const;

private:
    QString command;
    QString synopsis;
    QString description;
    QCommandLineParser parser;
    QHash<QString, QString> displayNames;
    QString optionsHelp;
};

// The address in dotted decimal (four numbers from 0 to 255), network byte
// order; what names the option in a refusal.
std::uint32_t Ipv4(const QString &what, const QString &text);

} // namespace cli
