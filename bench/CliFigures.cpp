// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareReceiver.h"
#include "BareWriter.h"
#include "Blaster.h"
#include "DumpFormat.h"
#include "Figures.h"
#include "GatewaysBlaster.h"
#include "LogError.h"
#include "LogFormats.h"
#include "Lossless.h"
#include "SignalDatabase.h"
#include "Ports.h"
#include "Stats.h"
#include "TesterHarness.h"
#include "TimedSink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <memory>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

QString CliProgram() { return QStringLiteral(CORVANE_CLI); }

std::uint16_t FreePort()
{
    const auto probe = platform::UdpSocket::Open();
    probe->Bind(0);
    return probe->LocalPort();
}

std::uint64_t LinesIn(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? std::uint64_t(file.readAll().count('\n')) : 0;
}

// corvane-cli dump -f, fed by the blaster in the gateway's place; its figure
// is the lines of its log.
// Where a dump's lines go: its log file (-f), or standard output (a file),
// plain or decoded by a DBC file of the message the frames carry (eight
// signals).
enum class DumpOutput { LogFile, Plain, Decoded };

// Starts dump, offers the load once it holds the port, and counts the lines
// of its log once they stop growing.
template <class Load>
Trial RunDump(QProcess &dump, const QStringList &arguments, std::uint16_t port, const QString &path, Load &blaster,
              double datagramsPerSecond, milliseconds duration)
{
    dump.start(CliProgram(), arguments);
    QElapsedTimer waited;
    waited.start();
    while (!testsupport::PortBound(port) && waited.elapsed() < 10000)
        RunEvents(5);
    blaster.Start(port, datagramsPerSecond, duration);
    blaster.Wait();
    RunEventsUntilQuiet([&] { return QFileInfo(path).size(); });
    ::kill(pid_t(dump.processId()), SIGTERM);
    dump.waitForFinished(30000);
    return {blaster.RecordsSent(), LinesIn(path), double(blaster.RecordsSent()) / blaster.SecondsTaken()};
}

// The frames a reader of the log library finds in the log at path.
std::uint64_t FramesIn(const QString &path)
{
    try {
        const logs::LogInput log = logs::OpenLog(path.toStdString(), std::nullopt, false);
        logs::LogFrame frame;
        std::uint64_t frames = 0;
        while (log.reader->Next(frame))
            ++frames;
        return frames;
    } catch (const logs::LogError &) {
        return 0;
    }
}

// file: the log of -f, whose extension gives its format; its figure the
// lines of a candump log, the frames a reader finds in another.
Trial DumpTrialTo(DumpOutput to, int records, double datagramsPerSecond, milliseconds duration,
                  const QString &file = QStringLiteral("dump.log"))
{
    Blaster blaster(records);
    QTemporaryDir directory;
    const QString path = directory.filePath(file);
    const std::uint16_t port = FreePort();
    QStringList arguments{"dump", "-a", "127.0.0.1", "-p", QString::number(blaster.DevicePort()), "-P",
                          QString::number(port)};
    QProcess dump;
    if (to == DumpOutput::LogFile) {
        arguments << QStringLiteral("-f") << path;
    } else {
        arguments << QStringLiteral("-L");
        dump.setStandardOutputFile(path);
    }
    if (to == DumpOutput::Decoded) {
        const QString dbc = directory.filePath(QStringLiteral("eight.dbc"));
        QFile file(dbc);
        if (!file.open(QIODevice::WriteOnly) || file.write(EightSignalsDbc) < 0)
            return {};
        file.close();
        arguments << QStringLiteral("--dbc") << dbc;
    }
    Trial trial = RunDump(dump, arguments, port, path, blaster, datagramsPerSecond, duration);
    if (!file.endsWith(QLatin1String(".log")))
        trial.counted = FramesIn(path);
    return trial;
}

Trial DumpTrial(int records, double datagramsPerSecond, milliseconds duration)
{
    return DumpTrialTo(DumpOutput::LogFile, records, datagramsPerSecond, duration);
}

Trial DumpDecodedTrial(int records, double datagramsPerSecond, milliseconds duration)
{
    return DumpTrialTo(DumpOutput::Decoded, records, datagramsPerSecond, duration);
}

Trial DumpPlainTrial(int records, double datagramsPerSecond, milliseconds duration)
{
    return DumpTrialTo(DumpOutput::Plain, records, datagramsPerSecond, duration);
}

Trial BareWriterTrial(int records, double datagramsPerSecond, milliseconds duration)
{
    Blaster blaster(records);
    QTemporaryDir directory;
    BareWriter bare(directory.filePath(QStringLiteral("bare.bin")));
    blaster.Start(bare.Port(), datagramsPerSecond, duration);
    blaster.Wait();
    RunEventsUntilQuiet([&] { return bare.Records(); });
    return {blaster.RecordsSent(), bare.Records(), double(blaster.RecordsSent()) / blaster.SecondsTaken()};
}

constexpr double TwoBuses = 42500; // two saturated 1 Mbit/s buses of shortest frames

// One dump -f of eight gateways at one host port, fed by their sixteen
// ports; its figure is the lines of its log.
Trial GatewaysDumpTrial(int, double datagramsPerSecond, milliseconds duration)
{
    GatewaysBlaster blaster;
    if (blaster.DevicePort() == 0)
        return {};
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("gateways.log"));
    const std::uint16_t port = FreePort();
    QProcess dump;
    return RunDump(dump, QStringList{"dump", "-f", path, "-P", QString::number(port)} + blaster.ChannelNames(), port,
                   path, blaster, datagramsPerSecond, duration);
}

// The same load into a bare recvmmsg loop that writes the same lines.
Trial GatewaysBareTrial(int, double datagramsPerSecond, milliseconds duration)
{
    GatewaysBlaster blaster;
    if (blaster.DevicePort() == 0)
        return {};
    QTemporaryDir directory;
    BareWriter bare(directory.filePath(QStringLiteral("bare.log")), BareWriter::Take::Batched);
    blaster.Start(bare.Port(), datagramsPerSecond, duration);
    blaster.Wait();
    RunEventsUntilQuiet([&] { return bare.Records(); });
    return {blaster.RecordsSent(), bare.Records(), double(blaster.RecordsSent()) / blaster.SecondsTaken()};
}

// Eight gateways at two saturated buses each of zero-byte frames.
constexpr double EightGateways = 8 * TwoBuses;

// Records per second that the dump's formatting makes into log lines, each
// record with an arrival time of its own (one record a datagram, the
// dearest case).
double FormattedPerSecond(double seconds)
{
    std::vector<protocol::TCanFrame> records(1000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const protocol::BusFrame frame{i % 2 == 1, false, 8, std::uint32_t(i * 7919 % 0x7FF),
                                       {1, 2, 3, 4, 5, 6, 7, std::uint8_t(i)}};
        records[i] = protocol::ToRecord(frame);
    }
    cli::DumpFormat format(true, cli::DumpTime::Absolute, protocol::candump::LengthCode::AsLength);
    std::vector<char> out(records.size() * cli::DumpFormat::MaxLineChars);
    std::int64_t arrivedNs = 1702720000000000000;
    std::uint64_t done = 0;
    std::size_t checksum = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        std::size_t used = 0;
        for (const protocol::TCanFrame &record : records) {
            arrivedNs += 23000;
            used += format.Line(out.data() + used, "can0", protocol::FromRecord(record.data()), arrivedNs);
        }
        checksum += used;
        done += records.size();
    }
    const double taken = std::chrono::duration<double>(Clock::now() - start).count();
    return checksum > 0 ? double(done) / taken : 0;
}

// The same lines made by snprintf, as a C program would write them.
double PrintedPerSecond(double seconds)
{
    char out[128];
    std::uint64_t done = 0;
    std::size_t checksum = 0;
    std::int64_t arrivedNs = 1702720000000000000;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        for (int i = 0; i < 1000; ++i) {
            arrivedNs += 23000;
            const long long micros = arrivedNs / 1000;
            checksum += std::size_t(std::snprintf(out, sizeof out, "(%010lld.%06lld) can0 %03X#%02X%02X%02X%02X%02X%02X%02X%02X\n",
                                                  micros / 1000000, micros % 1000000, unsigned(i * 7919 % 0x7FF),
                                                  1, 2, 3, 4, 5, 6, 7, unsigned(i & 0xFF)));
        }
        done += 1000;
    }
    const double taken = std::chrono::duration<double>(Clock::now() - start).count();
    return checksum > 0 ? double(done) / taken : 0;
}

struct Pace {
    double durationErrorPercent = 0;
    double gapErrorP99Ms = 0;
};

// How far the arrivals keep to an interval: the span from first to last
// against (count - 1) intervals, and each gap against one.
Pace Measure(const std::vector<Clock::time_point> &arrivals, int total, double intervalMs)
{
    if (int(arrivals.size()) != total || total < 2)
        return {100, 1e9};
    const double expected = (total - 1) * intervalMs;
    const double span = std::chrono::duration<double, std::milli>(arrivals.back() - arrivals.front()).count();
    std::vector<double> gapErrors;
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        gapErrors.push_back(std::abs(std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count() - intervalMs));
    return {std::abs(span - expected) / expected * 100.0, Percentile(gapErrors, 99)};
}

// A log of count frames interval ms apart, on can0 or on both channels in turn.
QString WriteLog(const QTemporaryDir &directory, int count, int intervalMs, bool bothChannels)
{
    const QString path = directory.filePath(QStringLiteral("play.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        const long long micros = 1702720000000000LL + std::int64_t(i) * intervalMs * 1000;
        text += QStringLiteral("(%1.%2) can%3 123#1122334455667788\n")
                    .arg(micros / 1000000)
                    .arg(micros % 1000000, 6, 10, QLatin1Char('0'))
                    .arg(bothChannels ? i % 2 : 0)
                    .toLatin1();
    }
    file.write(text);
    return path;
}

bool Play(const QStringList &arguments, int timeoutMs)
{
    QProcess play;
    play.start(CliProgram(), QStringList{"play", "-a", "127.0.0.1"} + arguments);
    return play.waitForFinished(timeoutMs) && play.exitStatus() == QProcess::NormalExit && play.exitCode() == 0;
}

// Two bare receivers on consecutive ports, playing a gateway's CAN0 and CAN1.
struct ReceiverPair {
    std::unique_ptr<BareReceiver> receivers[2];
    std::uint16_t first = 0;
    ReceiverPair()
    {
        for (int attempt = 0; attempt < 100 && first == 0; ++attempt) {
            receivers[0] = std::make_unique<BareReceiver>(BareReceiver::Take::Batched);
            const std::uint16_t port = receivers[0]->Port();
            if (port == 0 || port == 65535)
                continue;
            receivers[1] = std::make_unique<BareReceiver>(BareReceiver::Take::Batched, std::uint16_t(port + 1));
            if (receivers[1]->Port() == port + 1)
                first = port;
        }
    }
    std::uint64_t Records() const { return receivers[0]->Records() + receivers[1]->Records(); }
};

} // namespace

std::vector<Figure> CliFormatting(const Settings &settings)
{
    const double seconds = settings.quick ? 0.3 : 2;
    return {{"8. cli: dump -L formatting alone", FormattedPerSecond(seconds) / 1e6,
             PrintedPerSecond(seconds) / 1e6, "M rec/s", ">= 10 M/s", true, "baseline: snprintf per line"}};
}

std::vector<Figure> CliDump(const Settings &settings)
{
    const milliseconds step(settings.quick ? 400 : 3000);
    const milliseconds soak(settings.Seconds(60, 5) * 1000);
    const Trial load = DumpTrial(1, TwoBuses, soak);
    const Trial bareLoad = BareWriterTrial(1, TwoBuses, soak);
    // Both sides format every line, so their ladder starts at 2 M records/s.
    const Highest candump = HighestLossless(DumpTrial, 1000, 100, step);
    std::vector<Figure> figures{
        LosslessFigure("9. cli: dump -f, lossless, 1 record/datagram", HighestLossless(DumpTrial, 1, 1, step),
                       HighestLossless(BareWriterTrial, 1, 1, step), "frames/s"),
        LosslessFigure("9. cli: dump -f, lossless, 1000 records/datagram", candump,
                       HighestLossless(BareWriterTrial, 1000, 100, step), "records/s"),
        LossFigure(QStringLiteral("9. cli: dump -f, lost at 42500 frames/s for %1 s").arg(soak.count() / 1000), load,
                   bareLoad),
        // Decoding against the same dump without it, both writing lines to
        // standard output redirected to a file.
        LosslessFigure("9. cli: dump --dbc > FILE, lossless, 1 rec/dgram", HighestLossless(DumpDecodedTrial, 1, 1, step),
                       HighestLossless(DumpPlainTrial, 1, 1, step), "frames/s"),
    };
    // The other formats beside candump's log, their ladder from 200 k
    // records/s; and under both buses full.
    const milliseconds busSoak(settings.Seconds(10, 2) * 1000);
    const Trial bareBus = BareWriterTrial(1, TwoBuses, busSoak);
    for (const char *extension : {".asc", ".blf", ".trc"}) {
        const QString file = QStringLiteral("dump") + QLatin1String(extension);
        const auto trial = [&file](int records, double rate, milliseconds duration) {
            return DumpTrialTo(DumpOutput::LogFile, records, rate, duration, file);
        };
        figures.push_back(LosslessFigure(QStringLiteral("9. cli: dump -f %1, lossless, 1000 rec/dgram").arg(file),
                                         HighestLossless(trial, 1000, 10, step), candump, "records/s",
                                         QStringLiteral(">= 1 M/s")));
        figures.push_back(
            LossFigure(QStringLiteral("9. cli: dump -f %1, lost at 42500/s, %2 s").arg(file).arg(busSoak.count() / 1000),
                       trial(1, TwoBuses, busSoak), bareBus));
    }
    return figures;
}

std::vector<Figure> CliGateways(const Settings &settings)
{
    const milliseconds step(settings.quick ? 400 : 3000);
    const milliseconds soak(settings.Seconds(60, 4) * 1000);
    const Trial load = GatewaysDumpTrial(1, EightGateways, soak);
    const Trial bareLoad = GatewaysBareTrial(1, EightGateways, soak);
    // A run that offered less than the load is no run of it.
    const bool offered = load.offered >= 0.98 * EightGateways && bareLoad.offered >= 0.98 * EightGateways;
    const QString seconds = QString::number(soak.count() / 1000);
    Figure lost = LossFigure(QStringLiteral("14. cli: dump of 8 gateways, lost at 340000/s, %1 s").arg(seconds), load,
                             bareLoad);
    if (!offered)
        lost.note += QStringLiteral("; does not count: the load offered less than 340000 frames/s");
    return {
        {QStringLiteral("14. cli: dump of 8 gateways, rate offered, %1 s").arg(seconds), load.offered, bareLoad.offered,
         "frames/s", ">= 333200 (98 %)", false, "16 source ports on 127.0.0.2..9, 1 record/datagram"},
        lost,
        LosslessFigure("14. cli: dump of 8 gateways, lossless, 1 rec/dgram", HighestLossless(GatewaysDumpTrial, 1, 1, step),
                       HighestLossless(GatewaysBareTrial, 1, 1, step), "frames/s"),
    };
}

std::vector<Figure> CliPlay(const Settings &settings)
{
    const int total = settings.quick ? 1000 : 10000;
    QTemporaryDir directory;
    const QString paced = WriteLog(directory, total, 1, false);
    Pace cli;
    {
        TimedSink sink;
        Play({"-p", QString::number(sink.Port()), paced}, total + 60000);
        RunEvents(50);
        cli = Measure(sink.Arrivals(), total, 1);
    }
    Pace bare;
    {
        TimedSink sink;
        const auto socket = platform::UdpSocket::Open();
        socket->Bind(0);
        const QByteArray record = QByteArray::fromHex("08000001231122334455667788");
        const platform::SocketAddress to{htonl(INADDR_LOOPBACK), sink.Port()};
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_until(start + milliseconds(i));
            socket->SendTo(record.constData(), 13, to);
        }
        RunEvents(50);
        bare = Measure(sink.Arrivals(), total, 1);
    }

    const int flood = settings.quick ? 50000 : 500000;
    const QString fast = WriteLog(directory, flood, 1, true);
    // Each side's figure is the frames that arrived over the time it took.
    double played = 0;
    {
        ReceiverPair ports;
        QElapsedTimer clock;
        clock.start();
        Play({"-s", "0", "-p", QString::number(ports.first), fast}, 120000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        RunEventsUntilQuiet([&] { return ports.Records(); });
        played = double(ports.Records()) / seconds;
    }
    double sent = 0;
    {
        ReceiverPair ports;
        const auto socket = platform::UdpSocket::Open();
        socket->Bind(0);
        const QByteArray record = QByteArray::fromHex("08000001231122334455667788");
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < flood; ++i)
            socket->SendTo(record.constData(), 13, {htonl(INADDR_LOOPBACK), std::uint16_t(ports.first + i % 2)});
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        RunEventsUntilQuiet([&] { return ports.Records(); });
        sent = double(ports.Records()) / seconds;
    }
    return {
        {QStringLiteral("10. cli: play %1 x 1 ms: duration error").arg(total), cli.durationErrorPercent,
         bare.durationErrorPercent, "%", "< 0.5 %", false, "baseline: sleep_until each deadline, send"},
        {"10. cli: play: gap error, p99", cli.gapErrorP99Ms, bare.gapErrorP99Ms, "ms", "< 1 ms", false},
        {QStringLiteral("10. cli: play -s 0, %1 frames on both channels").arg(flood), played, sent, "frames/s",
         "ratio >= 0.5", true, "frames that arrived, over the whole run with the log read; baseline: sendto loop"},
    };
}

} // namespace bench
