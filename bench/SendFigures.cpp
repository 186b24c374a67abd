// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareReceiver.h"
#include "Figures.h"
#include "Stats.h"
#include "TesterHarness.h"
#include "TimedSink.h"

#include <arpa/inet.h>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

struct PacingResult {
    double durationErrorPercent = 0;
    double gapErrorP99Ms = 0;
};

PacingResult Measure(Clock::time_point start, const std::vector<Clock::time_point> &arrivals,
                     int total, int intervalMs)
{
    if (arrivals.empty())
        return {100, 1e9};
    const double expected = double(total) * intervalMs;
    const double took = std::chrono::duration<double, std::milli>(arrivals.back() - start).count();
    std::vector<double> gapErrors;
    Clock::time_point previous = start;
    for (const Clock::time_point arrival : arrivals) {
        const double gap = std::chrono::duration<double, std::milli>(arrival - previous).count();
        gapErrors.push_back(std::abs(gap - intervalMs));
        previous = arrival;
    }
    return {std::abs(took - expected) / expected * 100.0, Percentile(gapErrors, 99)};
}

void WaitForIdle(TesterHarness &tester)
{
    while (tester.ButtonText("ButtonSend") != QStringLiteral("发送"))
        RunEvents(5);
}

} // namespace

std::vector<Figure> SendRate(const Settings &settings)
{
    // Each side's figure is what reached a sink that takes every datagram
    // waiting in one call, over the time the side took to send.
    const int total = settings.quick ? 100000 : 1000000;
    double tester = 0;
    {
        BareReceiver sink(BareReceiver::Take::Batched);
        TesterHarness harness(sink.Port());
        harness.SetField("EditSendTotalFrame", QString::number(total));
        harness.SetField("EditInterval", QStringLiteral("0"));
        QElapsedTimer clock;
        clock.start();
        harness.Click("ButtonSend");
        WaitForIdle(harness);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        RunEventsUntilQuiet([&] { return sink.Records(); });
        tester = double(sink.Records()) / seconds;
    }
    double bare = 0;
    {
        BareReceiver sink(BareReceiver::Take::Batched);
        auto socket = platform::UdpSocket::Open();
        socket->Bind(0);
        const QByteArray record = QByteArray::fromHex("08FFFFFFFF0102030405060708");
        const platform::SocketAddress to{htonl(INADDR_LOOPBACK), sink.Port()};
        QElapsedTimer clock;
        clock.start();
        socket->SendMany(record.constData(), 13, 0, std::size_t(total), to);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        RunEventsUntilQuiet([&] { return sink.Records(); });
        bare = double(sink.Records()) / seconds;
    }
    return {{QStringLiteral("3. send, interval 0, total %1").arg(total), tester, bare, "frames/s",
             "ratio >= 0.9", true, "frames that arrived; baseline: sendmmsg loop"}};
}

std::vector<Figure> Pacing(const Settings &settings)
{
    const int total = settings.quick ? 100 : 500;
    const int interval = 10;
    PacingResult tester;
    {
        TimedSink sink;
        TesterHarness harness(sink.Port());
        harness.SetField("EditSendTotalFrame", QString::number(total));
        harness.SetField("EditInterval", QString::number(interval));
        const Clock::time_point start = Clock::now();
        harness.Click("ButtonSend");
        WaitForIdle(harness);
        RunEvents(50);
        tester = Measure(start, sink.Arrivals(), total, interval);
    }
    PacingResult bare;
    {
        TimedSink sink;
        auto socket = platform::UdpSocket::Open();
        socket->Bind(0);
        const QByteArray record = QByteArray::fromHex("08FFFFFFFF0102030405060708");
        const platform::SocketAddress to{htonl(INADDR_LOOPBACK), sink.Port()};
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            socket->SendTo(record.constData(), 13, to);
        }
        RunEvents(50);
        bare = Measure(start, sink.Arrivals(), total, interval);
    }
    return {
        {QStringLiteral("4. pacing %1 x %2 ms: duration error").arg(total).arg(interval),
         tester.durationErrorPercent, bare.durationErrorPercent, "%", "< 0.5 %", false,
         "baseline: sleep 10 ms, send"},
        {"4. pacing: gap error, p99", tester.gapErrorP99Ms, bare.gapErrorP99Ms, "ms", "< 1 ms",
         false},
    };
}

} // namespace bench
