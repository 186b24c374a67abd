#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// What a command-line program was asked to do.
struct CommandLineOutcome {
    enum Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Run;
    QString error; // Fail: what is wrong, in one line
};

// The outcome, and the options a run takes.
template <class Options>
struct ParsedCommandLine : CommandLineOutcome {
    Options options;
};

// Thrown by a program's reading of its options for a value it refuses.
struct CommandLineRefusal {
    QString message;
};

// Adds -h/--help and --version to parser, which holds the program's own
// options, and parses arguments (the program's name first): ShowHelp or
// ShowVersion when asked, Fail when the parser refuses them.
CommandLineOutcome ParseCommonOptions(QCommandLineParser &parser, const QStringList &arguments);

// ParseCommonOptions, then, for a run, the options as read(parser) reads
// them; a CommandLineRefusal it throws makes the outcome Fail.
template <class Options, class Read>
ParsedCommandLine<Options> ParseProgramCommandLine(QCommandLineParser &parser, const QStringList &arguments,
                                                   Read read)
{
    ParsedCommandLine<Options> result;
    static_cast<CommandLineOutcome &>(result) = ParseCommonOptions(parser, arguments);
    if (result.action != CommandLineOutcome::Run)
        return result;
    try {
        result.options = read(parser);
    } catch (const CommandLineRefusal &refusal) {
        result.action = CommandLineOutcome::Fail;
        result.error = refusal.message;
    }
    return result;
}

// Answers every outcome but a run: prints the help or the program's name and
// version, giving 0, or writes the error and a pointer to --help to standard
// error as "program: ...", giving 2. Nothing for a run.
std::optional<int> AnswerCommandLine(const CommandLineOutcome &outcome, const QString &program,
                                     const QString &help);

} // namespace platform
