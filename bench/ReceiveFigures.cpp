// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareReceiver.h"
#include "Blaster.h"
#include "Figures.h"
#include "Lossless.h"
#include "Stats.h"
#include "TesterHarness.h"
#include "TimerLateness.h"

#include <QTimer>

namespace bench {

using std::chrono::milliseconds;

Trial TesterTrial(int records, double datagramsPerSecond, milliseconds duration)
{
    Blaster blaster(records);
    TesterHarness tester(blaster.DevicePort());
    blaster.Start(tester.HostPort(), datagramsPerSecond, duration);
    RunEvents(int(duration.count()));
    RunEventsWhile([&] { return blaster.Sending(); });
    blaster.Wait();
    RunEventsUntilQuiet([&] { return tester.ReceivedRecords(); });
    return {blaster.RecordsSent(), tester.ReceivedRecords(),
            double(blaster.RecordsSent()) / blaster.SecondsTaken()};
}

Figure LosslessFigure(const QString &name, const Highest &measured, const Highest &baseline,
                      const QString &unit, const QString &goal)
{
    // Where neither side lost a frame, both figures are the blaster's top
    // rate: they say nothing of either side.
    if (!measured.lossSeen && !baseline.lossSeen)
        return {name, measured.rate, baseline.rate, unit, goal, false,
                QStringLiteral("not measured: neither side lost a frame up to the blaster's top rate")};
    const QString note = !measured.lossSeen
        ? QStringLiteral("corvane lost nothing on any rung: the blaster's top rate")
        : !baseline.lossSeen ? QStringLiteral("baseline lost nothing on any rung: the blaster's top rate")
                             : QString();
    return {name, measured.rate, baseline.rate, unit, goal, true, note};
}

Figure LossFigure(const QString &name, const Trial &measured, const Trial &baseline)
{
    return {name, double(measured.Lost()), double(baseline.Lost()), "frames", "0", false,
            QStringLiteral("of %1 sent").arg(measured.sent)};
}

namespace {

Trial BareTrial(int records, double datagramsPerSecond, milliseconds duration)
{
    Blaster blaster(records);
    BareReceiver bare;
    blaster.Start(bare.Port(), datagramsPerSecond, duration);
    blaster.Wait();
    RunEventsUntilQuiet([&] { return bare.Records(); });
    return {blaster.RecordsSent(), bare.Records(),
            double(blaster.RecordsSent()) / blaster.SecondsTaken()};
}

// Growth of resident memory after the first seconds of a flood, in MB.
template <class Start>
double MemoryGrowthMb(Start start, milliseconds duration, milliseconds warmUp)
{
    std::uint64_t warm = 0;
    std::uint64_t peak = 0;
    QElapsedTimer clock;
    clock.start();
    start();
    while (clock.elapsed() < duration.count()) {
        RunEvents(250);
        const std::uint64_t rss = ResidentKb();
        if (clock.elapsed() >= warmUp.count() && warm == 0)
            warm = rss;
        peak = std::max(peak, rss);
    }
    return double(peak - std::min(peak, warm)) / 1024.0;
}

constexpr double Load1 = 42e3; // two saturated 1 Mbit/s buses of shortest frames

} // namespace

std::vector<Figure> LosslessReceiveRate(const Settings &settings)
{
    const milliseconds step(settings.quick ? 400 : 3000);
    const Highest tester = HighestLossless(TesterTrial, 1, 1, step);
    const Highest bare = HighestLossless(BareTrial, 1, 1, step);
    const milliseconds soak(settings.Seconds(60, 5) * 1000);
    const Trial load = TesterTrial(1, Load1, soak);
    const Trial bareLoad = BareTrial(1, Load1, soak);
    return {
        LosslessFigure("1. lossless receive, 1 record/datagram", tester, bare, "frames/s"),
        LossFigure(QStringLiteral("1. lost at 42000 frames/s for %1 s").arg(soak.count() / 1000), load, bareLoad),
    };
}

std::vector<Figure> BatchReceiveRate(const Settings &settings)
{
    const milliseconds step(settings.quick ? 400 : 3000);
    return {LosslessFigure("2. lossless receive, 1000 records/datagram",
                           HighestLossless(TesterTrial, 1000, 500, step),
                           HighestLossless(BareTrial, 1000, 500, step), "records/s")};
}

std::vector<Figure> Responsiveness(const Settings &settings)
{
    const milliseconds duration(settings.Seconds(10, 3) * 1000);
    const double tester = TimerLatenessP99(
        [](milliseconds length) {
            Blaster blaster(1);
            TesterHarness harness(blaster.DevicePort());
            blaster.Start(harness.HostPort(), Load1, length);
            RunEvents(int(length.count()));
        },
        duration);
    const double bare = TimerLatenessP99(
        [](milliseconds length) {
            Blaster blaster(1);
            BareReceiver receiver;
            blaster.Start(receiver.Port(), Load1, length);
            RunEvents(int(length.count()));
        },
        duration);
    return {{"5. 10 ms timer lateness under load, p99", tester, bare, "ms", "< 50 ms", false}};
}

std::vector<Figure> Memory(const Settings &settings)
{
    const milliseconds duration(settings.Seconds(60, 6) * 1000);
    const milliseconds warmUp(settings.Seconds(5, 2) * 1000);
    double tester = 0;
    {
        Blaster blaster(1);
        TesterHarness harness(blaster.DevicePort());
        tester = MemoryGrowthMb(
            [&] { blaster.Start(harness.HostPort(), Load1, duration); }, duration, warmUp);
    }
    double bare = 0;
    {
        Blaster blaster(1);
        BareReceiver receiver;
        bare = MemoryGrowthMb([&] { blaster.Start(receiver.Port(), Load1, duration); }, duration,
                              warmUp);
    }
    return {{QStringLiteral("6. RSS growth over a %1 s flood").arg(duration.count() / 1000), tester,
             bare, "MB", "< 10 MB", false}};
}

} // namespace bench
