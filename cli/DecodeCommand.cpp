// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Commands.h"
#include "DbcChannels.h"
#include "DecodeLog.h"
#include "Errors.h"
#include "LogOptions.h"
#include "Messages.h"

namespace cli {

int RunDecode(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli decode"), QStringLiteral("[OPTIONS] --dbc [CHANNEL=]FILE [LOG|-]"),
        QStringLiteral("Decodes the frames of a log (standard input without LOG, or for -) of any\n"
                       "format corvane reads (candump, ASC, BLF, TRC), told by its content,\n"
                       "by the messages and signals of a DBC file: one line per frame, the\n"
                       "frame as the log has it, then the message and each signal as\n"
                       "name=value unit, a value-table name in place of its value, ? for a\n"
                       "signal the frame is too short for. Frames of no message, and remote\n"
                       "frames, pass as they are. Follows candump through a pipe:\n"
                       "  candump -L can0 | corvane-cli decode --dbc engine.dbc"));
    line.AddValue({QStringLiteral("dbc")}, QStringLiteral("[CHANNEL=]FILE"),
                  QStringLiteral("the DBC file for the log's interface CHANNEL (can0), or without "
                                 "CHANNEL= for every interface that has none of its own; once per "
                                 "channel:\n--dbc can0=powertrain.dbc --dbc can1=body.dbc; "
                                 "ADDRESS/canN for the interface dump names so (g0.111c0)"));
    AddStrictDbcFlag(line);
    line.AddFlag({QStringLiteral("csv")},
                 QStringLiteral("CSV (RFC 4180, UTF-8) instead: a header row, then one row per "
                                "signal:\ntime,channel,identifier,message,signal,value,unit,label"));
    line.AddFlag({QStringLiteral("json")},
                 QStringLiteral("a JSON object per frame and line instead, for scripts"));
    line.AddValue({QStringLiteral("from")}, QStringLiteral("FORMAT"),
                  QStringLiteral("read LOG as FORMAT (candump, asc, blf or trc) whatever it looks like"));
    line.AddFlag({QStringLiteral("strict-log")},
                 QStringLiteral("stop at the log's first line that cannot be read (exit 1), where "
                                "such lines are skipped and counted"));
    if (!line.ParseToRun(arguments))
        return 0;
    if (!line.IsSet(QStringLiteral("dbc")))
        throw UsageError(QStringLiteral("a DBC file is needed: --dbc FILE"));
    if (line.IsSet(QStringLiteral("csv")) && line.IsSet(QStringLiteral("json")))
        throw UsageError(QStringLiteral("--csv and --json cannot both be given"));
    const QStringList positional = line.Positional();
    if (positional.size() > 1)
        throw UsageError(QStringLiteral("one log at a time, not '%1'").arg(positional[1]));
    const SignalOutput output = line.IsSet(QStringLiteral("csv"))    ? SignalOutput::Csv
                                : line.IsSet(QStringLiteral("json")) ? SignalOutput::Json
                                                                      : SignalOutput::Text;
    const DbcFiles files =
        DbcFiles::Load(line.Values(QStringLiteral("dbc")), line.Program(), DbcPolicy(line), LogDbcChannels());
    const DecodeInput input{positional.value(0, QStringLiteral("-")), FormatOption(line, QStringLiteral("from")),
                            line.IsSet(QStringLiteral("strict-log"))};
    const DecodedLog decoded = DecodeLog(input, files, output);
    const QString name = input.path == QLatin1String("-") ? QStringLiteral("standard input") : input.path;
    PrintSkips(line.Program(), decoded.skips, decoded.skipped);
    if (decoded.frames == 0 && decoded.skipped > 0)
        throw RunError(QStringLiteral("%1 holds no frame that could be read as a %2 log")
                           .arg(name, QLatin1String(logs::FormatName(decoded.format))));
    if (decoded.skipped > 0)
        PrintDiagnostic(line.Program(), QStringLiteral("%1 frames decoded, %2 lines skipped").arg(decoded.frames).arg(decoded.skipped));
    const QString unmatched = UnmatchedChannels(files, decoded.interfaces);
    if (!unmatched.isEmpty())
        PrintDiagnostic(line.Program(), QStringLiteral("warning: ") + unmatched);
    return 0;
}

} // namespace cli
