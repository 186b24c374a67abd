// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Exceptions.h"
#include "ValueText.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCommandLineParser;

namespace platform {

// Standard output did not take the help or the version: exit status 1.
class OutputError : public Exception {
public:
    using Exception::Exception;
};

// The command line of one program, or of one command of a program with
// commands: every option registered once with its help, the help text made
// from them, each value read by the one rule of its kind (ValueText.h), and
// every refusal a UsageError that names the option or the value. -h/--help
// and --version come with every command line.
class CommandLine {
public:
    enum class Request { Run, Help, Version };

    // program names it in the usage line and in refusals: "corvane-gateway",
    // "corvane-cli dump". synopsis follows it in the usage line; description
    // comes after that line, as it is.
    CommandLine(const QString &program, const QString &synopsis, const QString &description);
    ~CommandLine();
    CommandLine(CommandLine &&) noexcept;
    CommandLine &operator=(CommandLine &&) noexcept;

    const QString &Program() const { return program; }

    // Options as Qt reads its own, a word after one dash (-platform NAME),
    // for the windows; otherwise they are read as can-utils reads them:
    // -n 5, -n5, -Lt a, --count 5, --count=5.
    void ReadWordOptions();
    // Everything from the first argument that is no option on is left to be
    // read by someone else (a program of commands and the command's own
    // options).
    void StopAtFirstArgument();

    void AddFlag(const QStringList &names, const QString &help);
    // help is wrapped to the width of the help column; a '\n' in it starts a
    // new line.
    void AddValue(const QStringList &names, const QString &valueName, const QString &help);
    // An option that is taken to be handed over to someone else and shown in
    // no help line (Qt's own options, for a window).
    void AddUnlisted(const QStringList &names, bool takesValue);
    // Text after the options in the help, as it is.
    void SetEpilogue(const QString &text);

    // Reads arguments, those after the program's (or the command's) name.
    // An unknown option, a missing value or a value after a flag is a
    // UsageError.
    Request Parse(const QStringList &arguments);
    // Parse, then answers --help and --version on standard output: true when
    // the program is to run. Standard output that refuses the text is an
    // OutputError.
    bool ParseToRun(const QStringList &arguments);
    // For a program without a runner of its own: ParseToRun, then read,
    // which reads the options into the program's settings. The exit status
    // when that is all there is to do: 0 after --help or --version, 2 after
    // a UsageError of either (written as RefuseCommandLine writes it), 1 when
    // standard output refused the help; none when the program is to run.
    std::optional<int> Answer(const QStringList &arguments, const std::function<void()> &read = {});

    bool IsSet(const QString &name) const;
    QString Value(const QString &name) const;
    // Every value of an option given more than once.
    QStringList Values(const QString &name) const;
    QStringList Positional() const;
    // The option as refusals name it: "-n/--count", "--batch".
    QString Display(const QString &name) const;

    // The option's value, or none when it is not given; a value of another
    // form is a UsageError "OPTION takes FORM, not 'VALUE'".
    std::optional<long long> Number(const QString &name, long long low, long long high) const;
    // A decimal number of at least 0.
    std::optional<double> Decimal(const QString &name) const;
    std::optional<std::uint16_t> Port(const QString &name, std::uint16_t highest = 65535) const;
    std::optional<std::uint32_t> Ipv4(const QString &name) const; // network byte order
    std::optional<MacAddress> Mac(const QString &name) const;
    std::optional<std::uint64_t> Size(const QString &name) const;
    std::optional<std::chrono::milliseconds> Duration(const QString &name) const;

    // Refuses the option's value: "OPTION takes FORM, not 'VALUE'"; with
    // text, one of the values of an option given more than once.
    [[noreturn]] void RefuseValue(const QString &name, const QString &form) const;
    [[noreturn]] void RefuseValue(const QString &name, const QString &form, const QString &text) const;

    QString HelpText() const;
    // The lines that describe the options, as the help text holds them.
    QString OptionsHelp() const;

private:
    QString program;
    QString synopsis;
    QString description;
    QString epilogue;
    std::unique_ptr<QCommandLineParser> parser;
    QHash<QString, QString> displayNames;
    QString optionsHelp;
};

// Writes a refusal of the command line to standard error, as
// "PROGRAM: what is wrong" and "Try 'PROGRAM --help'.", and returns 2, the
// exit status of a usage error.
int RefuseCommandLine(const QString &program, const QString &message);

// argc and argv as main gets them, the program's name first, read without a
// QCoreApplication, so that a program answers before it needs a display.
QStringList ArgumentList(int argc, char *argv[]);

} // namespace platform
