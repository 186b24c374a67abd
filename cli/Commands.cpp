// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "CommandLine.h"
#include "Errors.h"
#include "GatewayOptions.h"
#include "Messages.h"
#include "ProtocolError.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>

namespace cli {
namespace {

struct Command {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

// Every command, in the order the help lists them.
const Command Commands[] = {
    {"dump", "list the frames of one gateway or several, as candump does", RunDump},
    {"send", "send frames written as cansend writes them", RunSend},
    {"play", "replay a candump log with its original timing", RunPlay},
    {"config", "show, change, back up and restore the gateway's settings", RunConfig},
    {"scan", "find the gateways among a range of addresses", RunScan},
    {"filter", "explain an acceptance filter, or make one for identifiers", RunFilter},
    {"decode", "decode a candump log by the signals of a DBC file", RunDecode},
    {"dbc", "show what a DBC file holds, as corvane reads it", RunDbc},
    {"convert", "convert logs between candump, ASC, BLF and TRC", RunConvert},
};

platform::CommandLine ProgramLine()
{
    QString description = QStringLiteral(
        "The gateway from the command line, in can-utils' conventions; channels are\n"
        "can0 and can1, or ADDRESS[:DEVICE_PORT]/can0 (/can1, /any) with the\n"
        "gateway's address in the name.\n"
        "\n"
        "Commands:\n");
    for (const Command &command : Commands)
        description += QStringLiteral("  %1%2\n")
                           .arg(QString::fromLatin1(command.name).leftJustified(10),
                                QString::fromLatin1(command.summary));
    description += QStringLiteral("\nOptions every command that sends frames takes (config and filter take\n"
                                  "all but -p):\n")
        + GatewayOptionsHelp().chopped(1);
    platform::CommandLine line(QStringLiteral("corvane-cli"), QStringLiteral("COMMAND [OPTIONS]"), description);
    line.StopAtFirstArgument();
    line.SetEpilogue(QStringLiteral("corvane-cli COMMAND --help describes a command. Exit status: 0 done,\n"
                                    "1 failed while running, 2 usage error."));
    return line;
}

int Fail(const QString &who, const QString &message, int status)
{
    PrintDiagnostic(who, message);
    return status;
}

} // namespace

int Main(const QStringList &arguments)
{
    platform::CommandLine line = ProgramLine();
    if (const std::optional<int> status = line.Answer(arguments.mid(1), [&line] {
            if (line.Positional().isEmpty())
                throw UsageError(QStringLiteral("a command is needed; corvane-cli --help lists them"));
        }))
        return *status;
    const QString first = line.Positional().first();
    const auto *command = std::find_if(std::begin(Commands), std::end(Commands),
                                       [&](const Command &c) { return first == QLatin1String(c.name); });
    if (command == std::end(Commands))
        return platform::RefuseCommandLine(
            line.Program(), QStringLiteral("no command '%1'; corvane-cli --help lists them").arg(first));
    const QString who = line.Program() + QLatin1Char(' ') + first;
    try {
        return command->run(line.Positional().mid(1));
    } catch (const UsageError &error) {
        return platform::RefuseCommandLine(who, error.Message);
    } catch (const protocol::Error &error) {
        // A RunError, or what protocol/, platform/ or traffic/ threw while running.
        return Fail(who, error.Message, 1);
    } catch (const std::exception &error) {
        return Fail(who, QString::fromLocal8Bit(error.what()), 1);
    }
}

} // namespace cli
