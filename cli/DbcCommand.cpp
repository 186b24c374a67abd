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
        QStringLiteral("corvane-cli dbc"), QStringLiteral("[--json] FILE"),
        QStringLiteral("Shows what corvane reads in a DBC file: every message with its\n"
                       "identifier, size, format and cycle time, every signal with its bits,\n"
                       "byte order, type, scaling, range, unit, multiplexing and value table,\n"
                       "then every warning and error with its line and column. Exits 1 when\n"
                       "the file holds errors, which the other commands refuse."));
    line.AddFlag({QStringLiteral("json")}, QStringLiteral("one JSON object instead, for scripts"));
    if (!line.ParseToRun(arguments))
        return 0;
    const QStringList positional = line.Positional();
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("one DBC file is needed"));
    const QString &path = positional[0];
    const QByteArray bytes = ReadFileBytes(path);
    const dbc::ReadResult read = dbc::ReadDbc(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    const std::string shown = line.IsSet(QStringLiteral("json")) ? DescribeJson(path.toStdString(), read)
                                                                 : DescribeText(path.toStdString(), read);
    PrintResult(QString::fromStdString(shown));
    return read.HasErrors() ? 1 : 0;
}

} // namespace cli
