#include "Commands.h"

#include "Errors.h"
#include "Messages.h"
#include "Output.h"

#include <algorithm>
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
    {"dump", "list the frames the gateway sends, as candump does", RunDump},
    {"send", "send frames written as cansend writes them", RunSend},
    {"play", "replay a candump log with its original timing", RunPlay},
    {"config", "show, change, back up and restore the gateway's settings", RunConfig},
    {"filter", "explain an acceptance filter, or make one for identifiers", RunFilter},
};

QString Usage()
{
    QString text = QStringLiteral(
        "Usage: corvane-cli COMMAND [OPTIONS]\n"
        "\n"
        "The gateway from the command line, in can-utils' conventions; channels are\n"
        "can0 and can1.\n"
        "\n"
        "Commands:\n");
    for (const Command &command : Commands)
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(10),
                         QString::fromLatin1(command.summary));
    text += QStringLiteral(
        "\n"
        "Options every command that talks to the gateway takes:\n"
        "  -a, --address IPV4        the gateway's address (needed)\n"
        "  -p, --device-port PORT    the gateway's CAN0 port; CAN1 is PORT + 1 (4000)\n"
        "  -P, --host-port PORT      the port the gateway sends to (4800)\n"
        "  --bind ADDRESS            the local address to bind (0.0.0.0)\n"
        "\n"
        "corvane-cli COMMAND --help describes a command. Exit status: 0 done,\n"
        "1 failed while running, 2 usage error.\n");
    return text;
}

int Fail(const QString &who, const QString &message, int status)
{
    PrintDiagnostic(who, message);
    return status;
}

// The command of that name; null for none.
const Command *Named(const QString &name)
{
    const auto *command = std::find_if(std::begin(Commands), std::end(Commands),
                                       [&](const Command &c) { return name == QLatin1String(c.name); });
    return command == std::end(Commands) ? nullptr : command;
}

// The program's own options, or the command that the first argument names.
int Run(const QString &program, const QStringList &arguments)
{
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        PrintResult(Usage());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        PrintResult(QStringLiteral("%1 %2\n").arg(program, QStringLiteral(CORVANE_VERSION)));
        return 0;
    }
    if (first.isEmpty())
        throw UsageError(QStringLiteral("a command is needed; corvane-cli --help lists them"));
    const Command *command = Named(first);
    if (!command)
        throw UsageError(QStringLiteral("no command '%1'; corvane-cli --help lists them").arg(first));
    return command->run(arguments.mid(2));
}

} // namespace

int Main(const QStringList &arguments)
{
    const QString program = QStringLiteral("corvane-cli");
    // Messages of a command name it: "corvane-cli config: ...".
    const QString who = Named(arguments.value(1)) ? program + QLatin1Char(' ') + arguments.value(1) : program;
    try {
        return Run(program, arguments);
    } catch (const UsageError &error) {
        return Fail(who, error.Message, 2);
    } catch (const platform::Exception &error) {
        // A RunError, or what protocol/, platform/ or traffic/ threw while running.
        return Fail(who, error.Message, 1);
    } catch (const std::exception &error) {
        return Fail(who, QString::fromLocal8Bit(error.what()), 1);
    }
}

} // namespace cli
