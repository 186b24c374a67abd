// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-scope's window under both buses saturated, with 20 signals
// plotted: frames lost, the lateness of its 10 ms timer and the memory its
// plots keep, beside a bare receive loop under the same load.
#include "BareReceiver.h"
#include "Blaster.h"
#include "Figures.h"
#include "ScopeWindow.h"
#include "TesterHarness.h"
#include "TimerLateness.h"
#include "UdpSocket.h"

#include <QFile>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <arpa/inet.h>

namespace bench {
namespace {

using std::chrono::milliseconds;

// Twenty identifiers on each bus (40 messages); the first five carry the
// plotted signals, two each, and come four times in every datagram, so that
// each of these 10 messages arrives 1,000 times a second.
constexpr int PlottedIds = 5;
constexpr int OtherIds = 15;
constexpr int PlottedRepeats = 4;
constexpr int RecordsPerDatagram = PlottedIds * PlottedRepeats + OtherIds;
constexpr double FramesPerSecond = 18000; // two 1 Mbit/s buses of 8-byte frames

QByteArray Dbc()
{
    QByteArray text = "VERSION \"\"\nBU_: ECU\n";
    for (int i = 0; i < PlottedIds + OtherIds; ++i)
        text += QStringLiteral("BO_ %1 M%2: 8 ECU\n SG_ A%2 : 0|16@1+ (1,0) [0|65535] \"\" Vector__XXX\n"
                               " SG_ B%2 : 32|16@1+ (0.5,0) [0|32767.5] \"V\" Vector__XXX\n")
                    .arg(0x100 + i)
                    .arg(i)
                    .toUtf8();
    return text;
}

QByteArray Record(std::uint32_t id, int sequence)
{
    QByteArray record(13, '\0');
    record[0] = 0x08; // standard data frame, 8 bytes
    for (int i = 0; i < 4; ++i)
        record[1 + i] = char(id >> (8 * (3 - i)));
    record[5] = char(sequence);
    record[9] = char(sequence * 3);
    return record;
}

QByteArray Payload()
{
    QByteArray records;
    for (int repeat = 0; repeat < PlottedRepeats; ++repeat)
        for (int i = 0; i < PlottedIds; ++i)
            records += Record(std::uint32_t(0x100 + i), repeat);
    for (int i = 0; i < OtherIds; ++i)
        records += Record(std::uint32_t(0x100 + PlottedIds + i), i);
    return records;
}

std::uint16_t FreePort()
{
    auto probe = platform::UdpSocket::Open();
    probe->Bind(0);
    return probe->LocalPort();
}

struct ScopeRun {
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
    double offered = 0; // frames/s
    double latenessP99 = 0;
    double plotBytes = 0;
    double plottedSeconds = 0;
};

ScopeRun RunScope(milliseconds duration)
{
    ScopeRun run;
    // The recent DBC files the window remembers go to Qt's test folder.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString dbcPath = dir.filePath(QStringLiteral("load.dbc"));
    QFile dbc(dbcPath);
    if (!dbc.open(QIODevice::WriteOnly) || dbc.write(Dbc()) < 0 || !dbc.flush())
        return run;
    Blaster blaster(Payload());
    const double datagramsPerSecond = FramesPerSecond / RecordsPerDatagram;
    scope::ScopeWindow window;
    window.show();
    window.findChild<QSpinBox *>("HostPort")->setValue(FreePort());
    scope::StartRequest request;
    request.dbc = {dbcPath};
    request.connect = platform::GatewayAddress{htonl(INADDR_LOOPBACK), blaster.DevicePort()};
    window.Start(request);
    if (!window.Connected())
        return run;

    // A moment of traffic makes the rows whose signals are then ticked.
    blaster.Start(window.findChild<QSpinBox *>("HostPort")->value(), datagramsPerSecond, milliseconds(500));
    RunEvents(800);
    blaster.Wait();
    const std::uint64_t warmUp = blaster.RecordsSent();
    scope::MessageModel &model = window.Model();
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < PlottedIds; ++i)
            if (const auto row = model.Table().Find(channel, std::uint32_t(0x100 + i), false))
                for (int signal = 0; signal < 2; ++signal)
                    model.setData(model.index(signal, scope::MessageModel::MessageColumn, model.index(int(*row), 0)),
                                  Qt::Checked, Qt::CheckStateRole);

    QElapsedTimer plotted;
    plotted.start();
    blaster.Start(window.findChild<QSpinBox *>("HostPort")->value(), datagramsPerSecond, duration);
    RunEvents(int(duration.count()));
    blaster.Wait();
    const auto received = [&] { return model.Table().Frames(0) + model.Table().Frames(1); };
    RunEventsUntilQuiet(received);
    run.plottedSeconds = double(plotted.elapsed()) / 1000.0;
    run.sent = warmUp + blaster.RecordsSent();
    run.received = received();
    run.offered = double(blaster.RecordsSent()) / blaster.SecondsTaken();
    run.latenessP99 = window.DrainLateness().PercentileMs(0.99);
    run.plotBytes = double(window.Series().Bytes());
    return run;
}

struct BareRun {
    std::uint64_t lost = 0;
    double latenessP99 = 0;
};

BareRun RunBare(milliseconds duration)
{
    BareRun run;
    run.latenessP99 = TimerLatenessP99(
        [&run](milliseconds length) {
            Blaster blaster(Payload());
            BareReceiver receiver;
            blaster.Start(receiver.Port(), FramesPerSecond / RecordsPerDatagram, length);
            RunEvents(int(length.count()));
            blaster.Wait();
            RunEventsUntilQuiet([&] { return receiver.Records(); });
            run.lost = blaster.RecordsSent() - std::min(blaster.RecordsSent(), receiver.Records());
        },
        duration);
    return run;
}

} // namespace

std::vector<Figure> ScopeLoad(const Settings &settings)
{
    const milliseconds duration(settings.Seconds(20, 3) * 1000);
    const ScopeRun scope = RunScope(duration);
    const BareRun bare = RunBare(duration);
    const QString offered = QStringLiteral("offered %1 frames/s").arg(qRound64(scope.offered));
    // The store keeps 10 minutes at full rate: what a run of seconds kept,
    // at the rate it grew.
    const double tenMinutesMb =
        scope.plottedSeconds > 0 ? scope.plotBytes / scope.plottedSeconds * 600 / 1e6 : 0;
    return {
        {QStringLiteral("16. scope: lost of %1 frames, 2 buses, 20 signals plotted").arg(scope.sent),
         double(scope.sent - std::min(scope.sent, scope.received)), double(bare.lost), "frames", "0", false, offered},
        {"16. scope: 10 ms timer lateness, p99", scope.latenessP99, bare.latenessP99, "ms", "< 50 ms", false, offered},
        {"16. scope: plot memory for 10 min of 20 signals", tenMinutesMb, std::nullopt, "MB", "< 1000 MB", false,
         QStringLiteral("%1 MB after %2 s").arg(scope.plotBytes / 1e6, 0, 'f', 1).arg(scope.plottedSeconds, 0, 'f', 1)},
    };
}

} // namespace bench
