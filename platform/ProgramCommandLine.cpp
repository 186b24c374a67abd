#include "ProgramCommandLine.h"

#include <cstdio>

namespace platform {

CommandLineOutcome ParseCommonOptions(QCommandLineParser &parser, const QStringList &arguments)
{
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    if (!parser.parse(arguments))
        return {CommandLineOutcome::Fail, parser.errorText()};
    if (parser.isSet(QStringLiteral("help")))
        return {CommandLineOutcome::ShowHelp, {}};
    if (parser.isSet(QStringLiteral("version")))
        return {CommandLineOutcome::ShowVersion, {}};
    return {};
}

std::optional<int> AnswerCommandLine(const CommandLineOutcome &outcome, const QString &program,
                                     const QString &help)
{
    switch (outcome.action) {
    case CommandLineOutcome::ShowHelp:
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineOutcome::ShowVersion:
        std::printf("%s %s\n", program.toLocal8Bit().constData(), CORVANE_VERSION);
        return 0;
    case CommandLineOutcome::Fail: {
        const QByteArray name = program.toLocal8Bit();
        std::fprintf(stderr, "%s: %s\n%s: try '%s --help'\n", name.constData(),
                     outcome.error.toLocal8Bit().constData(), name.constData(), name.constData());
        std::fflush(stderr);
        return 2;
    }
    case CommandLineOutcome::Run:
        break;
    }
    return std::nullopt;
}

} // namespace platform
