// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodeLog.h"

#include "CandumpLog.h"
#include "Errors.h"
#include "Output.h"
#include "SignalFormat.h"

#include <cstring>

namespace cli {
namespace {

// Output gathered into blocks, each written whole.
class BlockWriter {
public:
    std::string text;

    void FlushIfFull()
    {
        if (text.size() >= 64 * 1024)
            Flush();
    }
    void Flush()
    {
        if (const int error = WriteAll(1, text.data(), text.size()))
            throw RunError(QStringLiteral("cannot write to standard output: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(error))));
        text.clear();
    }
};

} // namespace

DecodedLog DecodeLog(const QString &path, const DbcFiles &files, SignalOutput output)
{
    protocol::candump::LogReader log(path);
    const bool fromStandardInput = path == QLatin1String("-");
    BlockWriter out;
    if (output == SignalOutput::Csv)
        out.text += CsvHeader;
    std::vector<dbc::DecodedSignal> signalValues;
    DecodedLog summary;
    std::string lastInterface;
    protocol::candump::LogLine logLine;
    for (;;) {
        try {
            if (!log.Next(logLine))
                break;
        } catch (const protocol::candump::LogError &) {
            // What was decoded before the bad line is written first.
            out.Flush();
            throw;
        }
        const std::string_view line = log.Text();
        ++summary.frames;
        // Logs keep to a few interfaces, mostly one after another.
        if (logLine.interface != lastInterface) {
            lastInterface = logLine.interface;
            summary.interfaces.insert(lastInterface);
        }
        const dbc::FrameDecoder *decoder = files.For(logLine.interface);
        const dbc::Message *message = decoder && !logLine.frame.remote && !logLine.error
                                          ? decoder->Find(logLine.frame.id, logLine.frame.extended)
                                          : nullptr;
        signalValues.clear();
        if (message)
            decoder->Decode(*message, logLine.Data(), logLine.DataBytes(), signalValues);
        const std::string_view time = line.substr(1, line.find(')') - 1);
        const DecodedFrame decoded{time,    logLine.interface, logLine.frame, logLine.fd ? &logLine.fdData : nullptr,
                                   logLine.error, message,       signalValues};
        switch (output) {
        case SignalOutput::Text: AppendText(out.text, line, decoded); break;
        case SignalOutput::Csv: AppendCsv(out.text, decoded); break;
        case SignalOutput::Json: AppendJson(out.text, decoded); break;
        }
        // A pipe is followed line by line; a file in blocks.
        if (fromStandardInput)
            out.Flush();
        else
            out.FlushIfFull();
    }
    out.Flush();
    return summary;
}

} // namespace cli
