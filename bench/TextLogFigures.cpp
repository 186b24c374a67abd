// SPDX-License-Identifier: GPL-3.0-or-later
#include "Figures.h"
#include "MemoryLog.h"
#include "LogFormats.h"

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <random>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Classic frames of can0 and can1 as a bus carries them: 11 and 29-bit
// identifiers, eight bytes, a frame every few hundred microseconds.
std::vector<logs::LogFrame> BusFrames(int count)
{
    std::mt19937 random(21);
    std::vector<logs::LogFrame> frames(static_cast<std::size_t>(count));
    std::int64_t micros = 1767225600000000;
    for (logs::LogFrame &frame : frames) {
        micros += 100 + random() % 400;
        frame.time = {micros / 1000000, std::uint32_t(micros % 1000000 * 1000)};
        frame.interface = random() % 2 ? "can1" : "can0";
        frame.extended = random() % 4 == 0;
        frame.id = std::uint32_t(random()) & (frame.extended ? 0x1FFFFFFF : 0x7FF);
        frame.dlc = frame.length = 8;
        for (int i = 0; i < 8; ++i)
            frame.data[std::size_t(i)] = std::uint8_t(random());
    }
    return frames;
}

// Frames a second of the best of three rounds.
template <typename Round>
double BestRate(int frames, Round round)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        round();
        best = std::max(best, frames / std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

std::string Write(logs::LogFormat format, const std::vector<logs::LogFrame> &frames)
{
    StringSink sink;
    const std::unique_ptr<logs::LogWriter> writer = logs::MakeWriter(format, sink, {});
    for (const logs::LogFrame &frame : frames)
        writer->Write(frame);
    writer->Finish();
    return std::move(sink.text);
}

// A text format read and written on one core, beside python-can doing the
// same in this run, on files of the extension by which it tells the format.
std::vector<Figure> TextLogRates(const Settings &settings, logs::LogFormat format, const QString &extension,
                                 const QString &goal)
{
    const QString name = QString::fromLatin1(logs::FormatName(format)).toLower();
    const int count = settings.quick ? 100000 : 1000000;
    const std::vector<logs::LogFrame> frames = BusFrames(count);
    std::string text;
    const double write = BestRate(count, [&] { text = Write(format, frames); });
    std::size_t read = 0;
    const double reading = BestRate(count, [&] {
        const auto source = MemorySource(text);
        const std::unique_ptr<logs::LogReader> reader = logs::MakeReader(format, *source, true);
        logs::LogFrame frame;
        read = 0;
        while (reader->Next(frame))
            ++read;
    });

    // python-can on a fifth of the frames (it is slow), in this same run.
    QTemporaryDir folder;
    const QString input = folder.filePath("corvane." + extension);
    {
        std::ofstream file(input.toStdString(), std::ios::binary);
        file << Write(format, {frames.begin(), frames.begin() + count / 5});
    }
    QProcess python;
    python.start(CORVANE_PYTHON, {LOG_RATES_SCRIPT, input, folder.filePath("python-can." + extension)});
    python.waitForFinished(600000);
    double theirRead = 0;
    double theirWrite = 0;
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2)
            (words[0] == "read" ? theirRead : theirWrite) = words[1].toDouble();
    }
    const QString note = read == frames.size() ? QString() : QStringLiteral("frames lost!");
    return {
        Figure(name + QStringLiteral(": read, one core, beside python-can"), reading, theirRead,
               QStringLiteral("frames/s"), goal, true, note),
        Figure(name + QStringLiteral(": write, one core, beside python-can"), write, theirWrite,
               QStringLiteral("frames/s"), goal),
    };
}

} // namespace

std::vector<Figure> TrcLogRates(const Settings &settings)
{
    return TextLogRates(settings, logs::LogFormat::Trc, QStringLiteral("trc"), QStringLiteral(">= 1M, 10x"));
}

std::vector<Figure> CandumpLogRates(const Settings &settings)
{
    return TextLogRates(settings, logs::LogFormat::Candump, QStringLiteral("log"), QStringLiteral(">= 1M"));
}

} // namespace bench
