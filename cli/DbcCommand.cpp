// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Commands.h"
#include "DbcDescription.h"
#include "DbcFiles.h"
#include "DbcLayout.h"
#include "DbcReader.h"
#include "DbcSignalTree.h"
#include "Errors.h"
#include "Output.h"

namespace cli {

namespace {

// By its name, or by the name the file gives it where a long name replaces
// that.
const dbc::Message *FindMessage(const dbc::Database &database, const std::string &name)
{
    for (const dbc::Message &message : database.messages)
        if (message.name == name || (!message.shortName.empty() && message.shortName == name))
            return &message;
    return nullptr;
}

} // namespace

int RunDbc(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli dbc"), QStringLiteral("[--json | --layout MESSAGE] FILE"),
        QStringLiteral("Shows what corvane reads in a DBC file: its comment and those of its\n"
                       "nodes, every message with its identifier, size, format, cycle time and\n"
                       "comment, every signal with its bits, byte order, type, scaling, range,\n"
                       "unit, multiplexing, value table and comment, then every warning and\n"
                       "error with its line and column. Exits 1 when the file holds errors,\n"
                       "which the other commands refuse."));
    line.AddFlag({QStringLiteral("json")}, QStringLiteral("one JSON object instead, for scripts"));
    line.AddValue({QStringLiteral("layout")}, QStringLiteral("MESSAGE"),
                  QStringLiteral("instead, the bits of MESSAGE as a table of bytes by bits 7..0, each "
                                 "signal an arrow from its least significant bit (x) to its most "
                                 "significant (<) with its name under its last byte, bits of two "
                                 "signals as X; then its multiplexing as a tree"));
    if (!line.ParseToRun(arguments))
        return 0;
    const QStringList positional = line.Positional();
    if (positional.size() != 1)
        throw UsageError(QStringLiteral("one DBC file is needed"));
    const bool layout = line.IsSet(QStringLiteral("layout"));
    if (layout && line.IsSet(QStringLiteral("json")))
        throw UsageError(QStringLiteral("--json and --layout cannot both be given"));
    const QString &path = positional[0];
    if (layout) {
        // Drawn as the other commands read the file: its diagnostics on
        // standard error, a file with errors refused.
        const std::unique_ptr<dbc::Database> database = ReadDbcFile(path, line.Program());
        const QString name = line.Value(QStringLiteral("layout"));
        const dbc::Message *message = FindMessage(*database, name.toStdString());
        if (!message)
            throw UsageError(QStringLiteral("%1 has no message %2").arg(path, name));
        PrintResult(QString::fromStdString(MessageHeading(*message) + "\n" + LayoutText(*message) + "\n" +
                                           SignalTreeText(*message)));
        return 0;
    }
    const QByteArray bytes = ReadFileBytes(path);
    const dbc::ReadResult read = dbc::ReadDbc(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    const std::string shown = line.IsSet(QStringLiteral("json")) ? DescribeJson(path.toStdString(), read)
                                                                 : DescribeText(path.toStdString(), read);
    PrintResult(QString::fromStdString(shown));
    return read.HasErrors() ? 1 : 0;
}

} // namespace cli
