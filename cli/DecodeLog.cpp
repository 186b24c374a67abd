// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodeLog.h"

#include "Candump.h"
#include "Errors.h"
#include "Output.h"
#include "Replay.h"
#include "SignalFormat.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

// getline's buffer, which it grows as lines need.
struct LineBuffer {
    char *data = nullptr;
    std::size_t capacity = 0;
    ~LineBuffer() { std::free(data); }
};

} // namespace

long long DecodeLog(const QString &path, const DbcFiles &files, SignalOutput output)
{
    const bool fromStandardInput = path == QLatin1String("-");
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE *in = stdin;
    if (!fromStandardInput) {
        opened.reset(std::fopen(QFile::encodeName(path).constData(), "rb"));
        if (!opened)
            throw RunError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        in = opened.get();
    }
    const QString name = fromStandardInput ? QStringLiteral("standard input") : path;
    BlockWriter out;
    if (output == SignalOutput::Csv)
        out.text += CsvHeader;
    std::vector<dbc::DecodedSignal> signalValues;
    LineBuffer buffer;
    long long frames = 0;
    for (long long number = 1;; ++number) {
        const ssize_t read = getline(&buffer.data, &buffer.capacity, in);
        if (read < 0)
            break;
        std::string_view line(buffer.data, std::size_t(read));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty() || line[0] != '(')
            continue;
        protocol::candump::LogLine logLine;
        try {
            logLine = protocol::candump::ParseLine(line);
        } catch (const protocol::candump::ParseError &error) {
            out.Flush();
            throw RunError(LogLineRefusal(name, number, error));
        }
        ++frames;
        const dbc::FrameDecoder *decoder = files.For(logLine.interface);
        const dbc::Message *message = decoder && !logLine.frame.remote
                                          ? decoder->Find(logLine.frame.id, logLine.frame.extended)
                                          : nullptr;
        signalValues.clear();
        if (message)
            decoder->Decode(*message, logLine.frame.data.data(), logLine.frame.DataBytes(), signalValues);
        const std::string_view time = line.substr(1, line.find(')') - 1);
        const DecodedFrame decoded{time, logLine.interface, logLine.frame, message, signalValues};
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
    if (std::ferror(in))
        throw RunError(QStringLiteral("cannot read %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    out.Flush();
    return frames;
}

} // namespace cli
