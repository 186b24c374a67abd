// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodeLog.h"

#include "CandumpWriter.h"
#include "LogError.h"
#include "ProtocolFrames.h"
#include "Errors.h"
#include "Output.h"
#include "SignalFormat.h"

#include <cstdio>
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

// "1702720000.123456", with nanoseconds where the log has them.
std::string_view TimeText(char *out, const logs::LogTime &time)
{
    const int length = time.nanos % 1000 == 0
                           ? std::snprintf(out, 32, "%lld.%06u", static_cast<long long>(time.seconds), time.nanos / 1000)
                           : std::snprintf(out, 32, "%lld.%09u", static_cast<long long>(time.seconds), time.nanos);
    return std::string_view(out, std::size_t(length));
}

// The frame's line as its log writes it, or, of a log of another format,
// as candump writes it.
std::string_view LineOf(const logs::LogReader &reader, const logs::LogFrame &frame, char *formatted)
{
    const std::string_view line = reader.Text();
    return line.empty() ? std::string_view(formatted, logs::FormatCandumpLine(formatted, frame) - 1) : line;
}

} // namespace

DecodedLog DecodeLog(const DecodeInput &input, const DbcFiles &files, SignalOutput output)
{
    logs::LogInput log = logs::OpenLog(input.path.toStdString(), input.format, input.strict);
    // A pipe, a terminal or a named pipe is followed line by line; a file
    // is written in blocks.
    const bool follow = !log.source->Regular();
    BlockWriter out;
    if (output == SignalOutput::Csv)
        out.text += CsvHeader;
    std::vector<dbc::DecodedSignal> signalValues;
    DecodedLog summary;
    std::string lastInterface;
    logs::LogFrame frame;
    char formatted[logs::MaxCandumpLine];
    char time[32];
    for (;;) {
        try {
            if (!log.reader->Next(frame))
                break;
        } catch (const logs::LogError &) {
            // What was decoded before the bad line is written first.
            out.Flush();
            throw;
        }
        ++summary.frames;
        // Logs keep to a few interfaces, mostly one after another.
        if (frame.interface != lastInterface) {
            lastInterface = frame.interface;
            summary.interfaces.insert(lastInterface);
        }
        const dbc::FrameDecoder *decoder = files.For(frame.interface);
        const dbc::Message *message =
            decoder && frame.kind == logs::FrameKind::Data ? decoder->Find(frame.id, frame.extended) : nullptr;
        signalValues.clear();
        if (message)
            decoder->Decode(*message, frame.data.data(), frame.length, signalValues);
        const protocol::BusFrame bus = logs::ClassicOf(frame);
        protocol::candump::FdData fd;
        if (frame.fd)
            fd = logs::FdDataOf(frame);
        // The text form shows the frame's line, the others its time.
        const bool text = output == SignalOutput::Text;
        const DecodedFrame decoded{text ? std::string_view() : TimeText(time, frame.time),
                                   frame.interface,
                                   bus,
                                   frame.fd ? &fd : nullptr,
                                   frame.kind == logs::FrameKind::Error,
                                   message,
                                   signalValues};
        switch (output) {
        case SignalOutput::Text: AppendText(out.text, LineOf(*log.reader, frame, formatted), decoded); break;
        case SignalOutput::Csv: AppendCsv(out.text, decoded); break;
        case SignalOutput::Json: AppendJson(out.text, decoded); break;
        }
        if (follow)
            out.Flush();
        else
            out.FlushIfFull();
    }
    out.Flush();
    summary.skipped = log.reader->SkipCount();
    summary.skips = log.reader->Skips();
    summary.format = log.format;
    return summary;
}

} // namespace cli
