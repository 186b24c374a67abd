// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Commands.h"
#include "DbcDescription.h"
#include "DbcFiles.h"
#include "DbcLayout.h"
#include "DbcSignalTree.h"
#include "Errors.h"
#include "Output.h"

namespace cli {

int RunDbc(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli dbc"), QStringLiteral("[--json | --layout MESSAGE] [--strict-dbc] FILE"),
        QStringLiteral("Shows what corvane reads in a DBC file: its comment and those of its\n"
                       "nodes, every message with its identifier, size, format, cycle time and\n"
                       "comment, every signal with its bits, byte order, type, scaling, range,\n"
                       "unit, multiplexing, value table and comment, then the first ten\n"
                       "notes, warnings and errors with their lines and columns and how many\n"
                       "there are. A warning names what was skipped or read in a way of its\n"
                       "own; the rest of the file is used. Exits 1 when the file holds errors,\n"
                       "which the other commands refuse."));
    line.AddFlag({QStringLiteral("json")}, QStringLiteral("one JSON object instead, for scripts"));
    line.AddValue({QStringLiteral("layout")}, QStringLiteral("MESSAGE"),
                  QStringLiteral("instead, the bits of MESSAGE as a table of bytes by bits 7..0, each "
                                 "signal an arrow from its least significant bit (x) to its most "
                                 "significant (<) with its name under its last byte, bits of two "
                                 "signals as X; then its multiplexing as a tree"));
    AddStrictDbcFlag(line);
    if (!line.ParseToRun(arguments))
        return 0;
    const QStringList positional = line.Positional();
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("one DBC file is needed"));
    const bool layout = line.IsSet(QStringLiteral("layout"));
    if (layout && line.IsSet(QStringLiteral("json")))
        throw UsageError(QStringLiteral("--json and --layout cannot both be given"));
    const QString &path = positional[0];
    const dbc::LoadPolicy policy = DbcPolicy(line);
    if (layout) {
        // Drawn as the other commands read the file: its diagnostics on
        // standard error, a file with errors refused.
        const std::unique_ptr<dbc::Database> database = LoadDbcFile(path, line.Program(), policy);
        const QString name = line.Value(QStringLiteral("layout"));
        const dbc::Message *message = database->Find(name.toStdString());
        if (!message)
            throw UsageError(QStringLiteral("%1 has no message %2").arg(path, name));
        PrintResult(QString::fromStdString(MessageHeading(*message) + "\n" + LayoutText(*message) + "\n" +
                                           SignalTreeText(*message)));
        return 0;
    }
    dbc::ReadResult read;
    try {
        read = dbc::ReadDbcPath(path.toStdString(), policy);
    } catch (const dbc::LoadError &error) {
        throw RunError(QString::fromStdString(error.what()));
    }
    const bool json = line.IsSet(QStringLiteral("json"));
    std::string shown = json ? DescribeJson(path.toStdString(), read) : DescribeText(path.toStdString(), read);
    if (!json && (read.warnings > 0 || read.errors > 0))
        shown += dbc::Verdict(path.toStdString(), read, policy) + "\n";
    PrintResult(QString::fromStdString(shown));
    return read.HasErrors() ? 1 : 0;
}

} // namespace cli
