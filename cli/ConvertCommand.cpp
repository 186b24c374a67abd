// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "Commands.h"
#include "Errors.h"
#include "LogError.h"
#include "LogFormats.h"
#include "LogOptions.h"
#include "Messages.h"

#include <unistd.h>

namespace cli {
namespace {

struct Input {
    std::string path;
    logs::LogInput log;
    logs::LogFrame frame;
    bool ready = false;
    std::uint64_t frames = 0;
};

// The input whose next frame comes first, or null at the end of all; of
// frames at one time, the earlier input's, so that a merge keeps order.
Input *Earliest(std::vector<Input> &inputs)
{
    Input *earliest = nullptr;
    for (Input &input : inputs)
        if (input.ready && (!earliest || input.frame.time < earliest->frame.time))
            earliest = &input;
    return earliest;
}

void Advance(Input &input)
{
    input.ready = input.log.reader->Next(input.frame);
    input.frames += input.ready;
}

} // namespace

int RunConvert(const QStringList &arguments)
{
    platform::CommandLine line(
        QStringLiteral("corvane-cli convert"), QStringLiteral("[OPTIONS] INPUT... OUTPUT"),
        QStringLiteral("Converts logs between candump, ASC, BLF and TRC. A reader tells an INPUT's\n"
                       "format by its content; OUTPUT's is that of its extension (.log, .asc,\n"
                       ".blf, .trc) or of --to. Several inputs are merged by time. - is standard\n"
                       "input or output, and then needs --from or --to. A line or object that\n"
                       "cannot be read is skipped and named, the first ten and then a count; a\n"
                       "file output takes an old file's place only once it is whole. A file's\n"
                       "first channel is can0, its second can1; other interfaces take the\n"
                       "channels not taken, in the order they come, and are named on standard\n"
                       "error.\n"
                       "  corvane-cli convert run.log run.blf\n"
                       "  corvane-cli convert --to asc bench1.log bench2.log -"));
    line.AddValue({QStringLiteral("from")}, QStringLiteral("FORMAT"),
                  QStringLiteral("read every input as FORMAT (candump, asc, blf or trc)"));
    line.AddValue({QStringLiteral("to")}, QStringLiteral("FORMAT"), QStringLiteral("write OUTPUT as FORMAT"));
    line.AddFlag({QStringLiteral("strict-log")},
                 QStringLiteral("refuse an input at its first line that cannot be read (exit 1), "
                                "leaving no output file behind"));
    line.AddValue({QStringLiteral("map")}, QStringLiteral("NAME=CHANNEL"),
                  QStringLiteral("write interface NAME on the file's CHANNEL (1, 2, ... or can0, can1, ...); "
                                 "may be given again"));
    line.AddValue({QStringLiteral("trc-version")}, QStringLiteral("VERSION"),
                  QStringLiteral("2.1 (the default) or 1.1, one channel and classic frames only"));
    if (!line.ParseToRun(arguments))
        return 0;
    const QStringList positional = line.Positional();
    if (positional.size() < 2)
        throw UsageError(QStringLiteral("an input and an output are needed"));
    const std::optional<logs::LogFormat> from = FormatOption(line, QStringLiteral("from"));
    const QString &outputPath = positional.back();
    const std::optional<logs::LogFormat> to = FormatOption(line, QStringLiteral("to"));
    const bool toStandardOutput = outputPath == QLatin1String("-");
    const std::optional<logs::LogFormat> format = to ? to : logs::FormatOfPath(outputPath.toStdString());
    if (!format)
        throw UsageError(toStandardOutput ? QStringLiteral("standard output needs --to FORMAT")
                                          : QStringLiteral("%1 has no extension of a log format (.log, .asc, .blf, "
                                                           ".trc): give --to FORMAT").arg(outputPath));
    logs::WriteOptions options;
    options.map = ReadChannelMap(line.Values(QStringLiteral("map")));
    if (line.IsSet(QStringLiteral("trc-version"))) {
        const QString version = line.Value(QStringLiteral("trc-version"));
        if (version != QLatin1String("2.1") && version != QLatin1String("1.1"))
            throw UsageError(QStringLiteral("--trc-version takes 2.1 or 1.1, not '%1'").arg(version));
        options.trcVersion = version == QLatin1String("1.1") ? logs::TrcVersion::V1_1 : logs::TrcVersion::V2_1;
    }
    const bool strict = line.IsSet(QStringLiteral("strict-log"));
    const QStringList inputPaths = positional.mid(0, positional.size() - 1);
    if (inputPaths.count(QStringLiteral("-")) > 1)
        throw UsageError(QStringLiteral("standard input can be read once"));
    if (inputPaths.contains(QStringLiteral("-")) && !from)
        throw UsageError(QStringLiteral("standard input needs --from FORMAT"));

    const QString who = line.Program();
    std::vector<Input> inputs(std::size_t(inputPaths.size()));
    for (qsizetype i = 0; i < inputPaths.size(); ++i) {
        Input &input = inputs[std::size_t(i)];
        input.path = inputPaths[i] == QLatin1String("-") ? "standard input" : inputPaths[i].toStdString();
        input.log = logs::OpenLog(inputPaths[i].toStdString(), from, strict);
    }
    std::unique_ptr<logs::ByteSink> sink;
    logs::FileSink *file = nullptr;
    if (toStandardOutput) {
        sink = std::make_unique<logs::DescriptorSink>(STDOUT_FILENO, "standard output");
    } else {
        auto owned = std::make_unique<logs::FileSink>(outputPath.toStdString());
        file = owned.get();
        sink = std::move(owned);
    }
    const std::unique_ptr<logs::LogWriter> writer = logs::MakeWriter(*format, *sink, options);
    for (Input &input : inputs)
        Advance(input);
    while (Input *next = Earliest(inputs)) {
        writer->Write(next->frame);
        Advance(*next);
    }
    for (const Input &input : inputs) {
        PrintSkips(who, input.log.reader->Skips(), input.log.reader->SkipCount());
        if (input.frames == 0 && input.log.reader->SkipCount() > 0)
            throw RunError(QStringLiteral("%1 holds no frame that could be read as a %2 log")
                               .arg(QString::fromStdString(input.path), QLatin1String(logs::FormatName(input.log.format))));
    }
    writer->Finish();
    if (file)
        file->Commit();
    PrintChosen(who, *writer);
    std::uint64_t frames = 0;
    std::uint64_t skipped = 0;
    for (const Input &input : inputs) {
        frames += input.frames;
        skipped += input.log.reader->SkipCount();
    }
    if (skipped > 0)
        PrintDiagnostic(who, QStringLiteral("%1 frames written, %2 lines skipped").arg(frames).arg(skipped));
    return 0;
}

} // namespace cli
