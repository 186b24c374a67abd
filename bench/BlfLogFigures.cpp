// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfReader.h"
#include "BlfWriter.h"
#include "ByteSink.h"
#include "ByteSource.h"
#include "BlfLayout.h"
#include "Channels.h"
#include "Figures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// python-can's level, zlib's default.
constexpr int PythonLevel = 6;

// Where a BLF writer's bytes go: kept, or only counted.
class MemorySink : public logs::ByteSink {
public:
    explicit MemorySink(bool keep) : ByteSink("memory"), keep(keep) {}
    std::string bytes;

protected:
    void Put(const char *data, std::size_t size) override
    {
        if (keep)
            bytes.append(data, size);
    }

private:
    bool keep;
};

// Frames of two buses as a logger sees them: random identifiers and data,
// one in ten CAN FD, a microsecond or so apart.
std::vector<logs::LogFrame> BusFrames(int count)
{
    std::mt19937 random(3);
    std::vector<logs::LogFrame> frames(static_cast<std::size_t>(count));
    logs::LogTime time{1700000000, 0};
    for (logs::LogFrame &frame : frames) {
        time.nanos += 1000 + std::uint32_t(random() % 200000);
        if (time.nanos >= 1000000000u) {
            time.nanos -= 1000000000u;
            ++time.seconds;
        }
        frame.time = time;
        frame.interface = logs::ChannelInterface(int(random() % 2));
        frame.id = std::uint32_t(random() & 0x7FF);
        frame.fd = random() % 10 == 0;
        frame.dlc = frame.fd ? 12 : 8;
        frame.length = std::uint8_t(logs::FdLength(frame.dlc));
        for (int i = 0; i < frame.length; ++i)
            frame.data[std::size_t(i)] = std::uint8_t(random());
    }
    return frames;
}

std::string Write(const std::vector<logs::LogFrame> &frames, int level, bool keep)
{
    MemorySink sink(keep);
    logs::BlfWriter writer(sink, {level, {}});
    for (const logs::LogFrame &frame : frames)
        writer.Write(frame);
    writer.Finish();
    return std::move(sink.bytes);
}

// The data of each container of a BLF file that the writer made: its
// header and padding known, nothing else to look for.
std::vector<std::string_view> Containers(const std::string &file)
{
    std::vector<std::string_view> data;
    for (std::size_t at = logs::blf::FileHeaderSize; at + logs::blf::ContainerHeaderSize <= file.size();) {
        const std::uint32_t size = logs::blf::Load32(file.data() + at + 8);
        data.push_back(std::string_view(file).substr(at + logs::blf::ContainerHeaderSize, size - logs::blf::ContainerHeaderSize));
        at += size + size % 4;
    }
    return data;
}

template <typename Run>
double BestSeconds(int rounds, Run run)
{
    double best = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = i == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// zlib alone over the containers' bytes: a stream each, the state reset.
double DeflateSeconds(const std::vector<std::string_view> &containers, int level, int rounds)
{
    z_stream stream{};
    deflateInit(&stream, level);
    std::vector<Bytef> out(deflateBound(&stream, 256 * 1024));
    const double seconds = BestSeconds(rounds, [&] {
        for (const std::string_view data : containers) {
            deflateReset(&stream);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
            stream.avail_in = uInt(data.size());
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, Z_FINISH);
        }
    });
    deflateEnd(&stream);
    return seconds;
}

double InflateSeconds(const std::vector<std::string_view> &containers, int rounds, std::uint64_t &inflated)
{
    z_stream stream{};
    inflateInit(&stream);
    std::vector<Bytef> out(256 * 1024);
    const double seconds = BestSeconds(rounds, [&] {
        inflated = 0;
        for (const std::string_view data : containers) {
            inflateReset(&stream);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
            stream.avail_in = uInt(data.size());
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            inflate(&stream, Z_FINISH);
            inflated += out.size() - stream.avail_out;
        }
    });
    inflateEnd(&stream);
    return seconds;
}

double ReadSeconds(const std::string &file, int rounds, std::uint64_t &frames)
{
    const int descriptor = memfd_create("blf", MFD_CLOEXEC);
    if (descriptor < 0 || ::write(descriptor, file.data(), file.size()) != ssize_t(file.size()))
        return 0;
    const double seconds = BestSeconds(rounds, [&] {
        ::lseek(descriptor, 0, SEEK_SET);
        logs::ByteSource source(descriptor, "memory", false);
        logs::BlfReader reader(source, true);
        logs::LogFrame frame;
        frames = 0;
        while (reader.Next(frame))
            ++frames;
    });
    ::close(descriptor);
    return seconds;
}

// python-can (Debian's, 4.1) reading the file and writing its frames again,
// timed apart from starting Python: frames a second of each, or none.
const char PythonCan[] = R"(
import sys, time, can
messages = []
start = time.perf_counter()
for message in can.BLFReader(sys.argv[1]):
    messages.append(message)
read = time.perf_counter() - start
start = time.perf_counter()
with can.BLFWriter(sys.argv[2]) as writer:
    for message in messages:
        writer.on_message_received(message)
written = time.perf_counter() - start
print(len(messages) / read, len(messages) / written)
)";

std::pair<double, double> PythonCanRates(const std::string &file)
{
    QTemporaryDir folder;
    QFile input(folder.filePath(QStringLiteral("in.blf")));
    if (!input.open(QIODevice::WriteOnly) || input.write(file.data(), qint64(file.size())) != qint64(file.size()))
        return {0, 0};
    input.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QLatin1String(PythonCan), input.fileName(), folder.filePath(QStringLiteral("out.blf"))});
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return {0, 0};
    const QStringList rates = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char(' '));
    return {rates.value(0).toDouble(), rates.value(1).toDouble()};
}

} // namespace

std::vector<Figure> BlfLogRates(const Settings &settings)
{
    const int count = settings.quick ? 100000 : 1000000;
    const int rounds = settings.quick ? 1 : 3;
    const int level = logs::BlfOptions{}.level;
    const std::vector<logs::LogFrame> frames = BusFrames(count);
    const std::string stored = Write(frames, 0, true);
    const std::string compressed = Write(frames, level, true);
    const double n = double(frames.size());

    const double writeSeconds = BestSeconds(rounds, [&] { Write(frames, level, false); });
    const double deflateSeconds = DeflateSeconds(Containers(stored), level, rounds);
    const double pythonLevelSeconds = BestSeconds(rounds, [&] { Write(frames, PythonLevel, false); });
    const double pythonLevelDeflateSeconds = DeflateSeconds(Containers(stored), PythonLevel, rounds);
    std::uint64_t read = 0;
    const double readSeconds = ReadSeconds(compressed, rounds, read);
    std::uint64_t inflated = 0;
    const double inflateSeconds = InflateSeconds(Containers(compressed), rounds, inflated);
    // python-can on at most 300,000 of the frames: its rate, in a time that
    // a run can afford.
    const auto [pythonRead, pythonWrite] = PythonCanRates(
        count <= 300000 ? compressed : Write({frames.begin(), frames.begin() + 300000}, level, true));

    const QString sizes = QStringLiteral("%1 frames, %2 MB in %3 MB")
                              .arg(count)
                              .arg(double(inflated) / 1e6, 0, 'f', 1)
                              .arg(double(compressed.size()) / 1e6, 0, 'f', 1);
    const QString wrong = read == frames.size() && inflated + logs::blf::FileHeaderSize < stored.size()
                              ? QString()
                              : QStringLiteral("NOT MEASURED: the frames read back differ; ");
    return {
        Figure(QStringLiteral("BLF write, zlib level %1, the default (frames/s)").arg(level), n / writeSeconds,
               n / deflateSeconds, QStringLiteral("frames/s"), QStringLiteral(">= 1M, 0.8"), true,
               wrong + QStringLiteral("baseline: zlib alone on the same bytes; ") + sizes),
        Figure(QStringLiteral("BLF write, zlib level %1 (frames/s)").arg(PythonLevel), n / pythonLevelSeconds,
               n / pythonLevelDeflateSeconds, QStringLiteral("frames/s"), QStringLiteral(">= 0.8"), true,
               QStringLiteral("baseline: zlib alone on the same bytes")),
        Figure(QStringLiteral("BLF write at level %1 beside python-can 4.1").arg(PythonLevel), n / pythonLevelSeconds,
               pythonWrite, QStringLiteral("frames/s"), QStringLiteral("-"), true,
               QStringLiteral("baseline: python-can's BLFWriter at its level, 6")),
        Figure(QStringLiteral("BLF read (frames/s, 1 core)"), n / readSeconds, n / inflateSeconds, QStringLiteral("frames/s"),
               QStringLiteral(">= 1M, 0.5"), true, wrong + QStringLiteral("baseline: inflate alone on the same containers")),
        Figure(QStringLiteral("BLF read beside python-can 4.1"), n / readSeconds, pythonRead, QStringLiteral("frames/s"),
               QStringLiteral("-"), true, QStringLiteral("baseline: python-can's BLFReader on the same file")),
    };
}

} // namespace bench
