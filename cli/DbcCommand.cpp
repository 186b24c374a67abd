// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Commands.h"
#include "DbcDescription.h"
#include "DbcFiles.h"
#include "DbcReader.h"
#include "Errors.h"
#include "Output.h"


namespace cli {

int RunDbc(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli dbc"), QStringLiteral("[--json] [--strict-dbc] FILE"),
        QStringLiteral("Shows what corvane reads in a DBC file: every message with its\n"
                       "identifier, size, format and cycle time, every signal with its bits,\n"
                       "byte order, type, scaling, range, unit, multiplexing and value table,\n"
                       "then the first ten warnings and errors with their lines and columns and\n"
                       "how many there are. A warning names what was skipped or read in a way of\n"
                       "its own; the rest of the file is used. Exits 1 when the file holds\n"
                       "errors, which the other commands refuse."));
    line.AddFlag({QStringLiteral("json")}, QStringLiteral("one JSON object instead, for scripts"));
    AddStrictDbcFlag(line);
    if (!line.ParseToRun(arguments))
        return 0;
    const QStringList positional = line.Positional();
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("one DBC file is needed"));
    const QString &path = positional[0];
    const dbc::LoadPolicy policy = DbcPolicy(line);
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
