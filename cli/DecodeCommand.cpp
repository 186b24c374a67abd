// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Commands.h"
#include "DbcChannels.h"
#include "DecodeLog.h"
#include "Errors.h"
#include "Messages.h"

namespace cli {

int RunDecode(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli decode"), QStringLiteral("[OPTIONS] --dbc [CHANNEL=]FILE [LOG|-]"),
        QStringLiteral("Decodes the frames of a candump log (standard input without LOG, or for -)\n"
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
    const DecodedLog decoded = DecodeLog(positional.value(0, QStringLiteral("-")), files, output);
    const QString unmatched = UnmatchedChannels(files, decoded.interfaces);
    if (!unmatched.isEmpty())
        PrintDiagnostic(line.Program(), QStringLiteral("warning: ") + unmatched);
    return 0;
}

} // namespace cli
