// SPDX-License-Identifier: GPL-3.0-or-later
#include "AscReader.h"
#include "AscWriter.h"
#include "ByteSink.h"
#include "ByteSource.h"
#include "Figures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// python-can reading the file given and writing what it read, each timed
// alone: frames a second of each, on one line.
const char PythonCanRates[] = R"(
import sys, time, can
path, out = sys.argv[1], sys.argv[2]
start = time.perf_counter()
messages = list(can.ASCReader(path, relative_timestamp=False))
read = time.perf_counter() - start
start = time.perf_counter()
writer = can.ASCWriter(out)
for message in messages:
    writer.on_message_received(message)
writer.stop()
wrote = time.perf_counter() - start
print(len(messages), len(messages) / read, len(messages) / wrote)
)";

// Frames as two busy buses log them: eight bytes of data on can0 and can1
// by turns, standard and extended identifiers, 200 µs apart.
std::vector<logs::LogFrame> Frames(std::size_t count)
{
    std::vector<logs::LogFrame> frames(count);
    std::mt19937 random(33);
    logs::LogTime time{1767225600, 123456000};
    for (std::size_t i = 0; i < count; ++i) {
        logs::LogFrame &frame = frames[i];
        frame.interface = i % 2 ? "can1" : "can0";
        frame.extended = random() % 2;
        frame.id = std::uint32_t(random()) & (frame.extended ? 0x1FFFFFFF : 0x7FF);
        frame.dlc = frame.length = 8;
        for (std::size_t b = 0; b < 8; ++b)
            frame.data[b] = std::uint8_t(random());
        time.nanos += 200000;
        if (time.nanos >= 1000000000) {
            time.nanos -= 1000000000;
            ++time.seconds;
        }
        frame.time = time;
    }
    return frames;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

} // namespace

std::vector<Figure> AscLogRates(const Settings &settings)
{
    const std::size_t count = settings.quick ? 50000 : 400000;
    const std::vector<logs::LogFrame> frames = Frames(count);
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("bench.asc")).toStdString();
    // The best of three of each, so that a first pass's cold caches do not
    // count.
    double write = 0;
    double read = 0;
    for (int round = 0; round < 3; ++round) {
        {
            logs::FileSink sink(path);
            logs::AscWriter writer(sink);
            const auto start = Clock::now();
            for (const logs::LogFrame &frame : frames)
                writer.Write(frame);
            writer.Finish();
            write = std::max(write, double(count) / Seconds(start));
            sink.Commit();
        }
        const auto start = Clock::now();
        const auto source = logs::ByteSource::Open(path);
        logs::AscReader reader(*source, true);
        logs::LogFrame frame;
        std::size_t got = 0;
        while (reader.Next(frame))
            ++got;
        read = std::max(read, got == count ? double(count) / Seconds(start) : 0.0);
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(PythonCanRates), QString::fromStdString(path),
                  folder.filePath(QStringLiteral("python.asc"))});
    std::optional<double> pythonRead;
    std::optional<double> pythonWrite;
    if (python.waitForFinished(600000) && python.exitCode() == 0) {
        const QStringList words = QString::fromLatin1(python.readAllStandardOutput()).split(' ');
        if (words.size() == 3 && words[0].toULongLong() == count) {
            pythonRead = words[1].toDouble();
            pythonWrite = words[2].toDouble();
        }
    }
    const QString note = QStringLiteral("%1 frames; baseline python-can").arg(count);
    return {
        Figure(QStringLiteral("ASC read, one core"), read, pythonRead, QStringLiteral("frames/s"),
               QStringLiteral(">=1M, >=10x"), true, note),
        Figure(QStringLiteral("ASC write, one core"), write, pythonWrite, QStringLiteral("frames/s"),
               QStringLiteral(">=1M, >=10x"), true, note),
    };
}

} // namespace bench
