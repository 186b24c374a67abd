// SPDX-License-Identifier: GPL-3.0-or-later
#include "BareReceiver.h"
#include "Blaster.h"
#include "BridgeHarness.h"
#include "Figures.h"
#include "Lossless.h"
#include "PluginHarness.h"
#include "TesterHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace bench {
namespace {

using std::chrono::milliseconds;

// Two saturated 1 Mbit/s buses of shortest frames.
constexpr double SaturatedBuses = 42.5e3;

// Records per datagram as corvane-gateway batches them.
constexpr int GatewayBatch = 50;

Trial PluginTrial(int records, double datagramsPerSecond, milliseconds duration)
{
    Blaster blaster(records);
    PluginHarness plugin(blaster.DevicePort());
    blaster.Start(plugin.HostPort(), datagramsPerSecond, duration);
    RunEvents(int(duration.count()));
    RunEventsWhile([&] { return blaster.Sending(); });
    blaster.Wait();
    RunEventsUntilQuiet([&] { return plugin.ReceivedFrames(); });
    return {blaster.RecordsSent(), plugin.ReceivedFrames(),
            double(blaster.RecordsSent()) / blaster.SecondsTaken()};
}

// A bounded load pushed through as fast as it goes: what was sent, what
// reached the far side, and the time from the start to the last arrival.
struct Forwarded {
    std::uint64_t sent = 0;
    std::uint64_t delivered = 0;
    double seconds = 0;
    double Rate() const { return seconds > 0 ? double(delivered) / seconds : 0; }
};

// Runs events until value() has not grown for a second (a minute at most);
// the seconds are counted from clock's start to its last growth.
template <class F>
Forwarded UntilDelivered(std::uint64_t sent, F value, const QElapsedTimer &clock)
{
    constexpr qint64 QuietMs = 1000;
    constexpr qint64 LimitMs = 60000;
    Forwarded result{sent, value(), double(clock.nsecsElapsed()) / 1e9};
    qint64 last = clock.elapsed();
    while (clock.elapsed() - last < QuietMs && clock.elapsed() < LimitMs) {
        RunEvents(5);
        const std::uint64_t now = value();
        if (now != result.delivered) {
            result.delivered = now;
            result.seconds = double(clock.nsecsElapsed()) / 1e9;
            last = clock.elapsed();
        }
    }
    return result;
}

// The gateway's two channels offering frames in datagrams of records each at
// a rate for duration; Harness counts what it hands over: the plugin's
// devices, or the bridge onto the virtual bus.
template <class Harness>
Forwarded FromGateway(int records, double offered, milliseconds duration)
{
    Blaster blaster(records);
    Harness harness(blaster.DevicePort());
    QElapsedTimer clock;
    clock.start();
    blaster.Start(harness.HostPort(), offered / records, duration);
    RunEvents(int(duration.count()));
    RunEventsWhile([&] { return blaster.Sending(); });
    blaster.Wait();
    return UntilDelivered(blaster.RecordsSent(), [&] { return harness.ReceivedFrames(); }, clock);
}

// count frames written on device, a thousand between two looks at the
// event loop, and counted by delivered on the far side.
template <class F>
Forwarded Pushed(QCanBusDevice &device, std::uint64_t count, F delivered)
{
    constexpr std::uint64_t Batch = 1000;
    const QCanBusFrame frame(0x123, QByteArray::fromHex("0102030405060708"));
    QElapsedTimer clock;
    clock.start();
    for (std::uint64_t sent = 0; sent < count; ++sent) {
        device.writeFrame(frame);
        if (sent % Batch == Batch - 1)
            QCoreApplication::processEvents();
    }
    return UntilDelivered(count, delivered, clock);
}

// Two nodes of this process on can0 of Qt's virtual bus, which this process
// then carries: the medium the bridge is measured through, with nothing else.
class VirtualBusAlone {
public:
    VirtualBusAlone() : writer(VirtualNode(0)), reader(VirtualNode(0))
    {
        QObject::connect(reader.get(), &QCanBusDevice::framesReceived,
                         [this] { received += std::uint64_t(reader->readAllFrames().size()); });
    }

    QCanBusDevice &Writer() { return *writer; }
    std::uint64_t Received() const { return received; }

private:
    std::unique_ptr<QCanBusDevice> writer;
    std::unique_ptr<QCanBusDevice> reader;
    std::uint64_t received = 0;
};

// The bridge and the plugin alone, each measured by its function, in turn
// for rounds, so that a busy spell of the shared machine falls on both
// sides alike; each side's median round.
template <class Bridge, class Plugin>
std::pair<Forwarded, Forwarded> Alternated(int rounds, Bridge bridge, Plugin plugin)
{
    std::vector<Forwarded> bridges;
    std::vector<Forwarded> plugins;
    for (int round = 0; round < rounds; ++round) {
        bridges.push_back(bridge());
        plugins.push_back(plugin());
    }
    const auto median = [](std::vector<Forwarded> &runs) {
        std::sort(runs.begin(), runs.end(),
                  [](const Forwarded &a, const Forwarded &b) { return a.Rate() < b.Rate(); });
        return runs[runs.size() / 2];
    };
    return {median(bridges), median(plugins)};
}

Figure ForwardFigure(const QString &name, const Forwarded &bridge, const Forwarded &plugin)
{
    return {name, bridge.Rate(), plugin.Rate(), "frames/s", "ratio >= 0.8", true,
            QStringLiteral("delivered %1 of %2, plugin %3 of %4")
                .arg(bridge.delivered)
                .arg(bridge.sent)
                .arg(plugin.delivered)
                .arg(plugin.sent)};
}

} // namespace

std::vector<Figure> PluginReceiveRate(const Settings &settings)
{
    const milliseconds step(settings.quick ? 400 : 3000);
    const Highest plugin = HighestLossless(PluginTrial, 1, 1, step);
    const Highest tester = HighestLossless(TesterTrial, 1, 1, step);
    // In single records and in the gateway's batches of 50 the blaster's
    // threads outrun both, and the rung where each starts to lose is its
    // own; the batched ladder reaches 6,400,000 datagrams/s.
    constexpr double Scale = 40;
    const Highest pluginBatched = HighestLossless(PluginTrial, GatewayBatch, Scale, step);
    const Highest testerBatched = HighestLossless(TesterTrial, GatewayBatch, Scale, step);
    const milliseconds soak(settings.Seconds(60, 5) * 1000);
    const Trial pluginLoad = PluginTrial(1, SaturatedBuses, soak);
    const Trial testerLoad = TesterTrial(1, SaturatedBuses, soak);
    return {
        LosslessFigure("11. plugin readAllFrames vs tester, lossless", plugin, tester, "frames/s"),
        LosslessFigure("11. plugin vs tester, lossless, 50 records/datagram", pluginBatched, testerBatched,
                       "frames/s"),
        LossFigure(QStringLiteral("11. plugin vs tester, lost at 42500 frames/s, %1 s").arg(soak.count() / 1000),
                   pluginLoad, testerLoad),
    };
}

std::vector<Figure> BridgeRate(const Settings &settings)
{
    // Batched datagrams spare the blaster, which shares the CPU, a system
    // call per frame; it offers more than either side takes.
    constexpr double AboveEither = 250e3;
    const milliseconds blast(settings.Seconds(2, 1) * 1000);
    const int rounds = settings.quick ? 1 : 3;
    const auto [bridgeIn, pluginIn] = Alternated(
        rounds, [&] { return FromGateway<BridgeHarness>(GatewayBatch, AboveEither, blast); },
        [&] { return FromGateway<PluginHarness>(GatewayBatch, AboveEither, blast); });
    const std::uint64_t burst = settings.quick ? 20000 : 200000;
    const auto [bridgeOut, pluginOut] = Alternated(
        rounds,
        [&] {
            BareReceiver gateway(BareReceiver::Take::Batched);
            BridgeHarness bridge(gateway.Port());
            return Pushed(bridge.Node(0), burst, [&] { return gateway.Records(); });
        },
        [&] {
            BareReceiver gateway(BareReceiver::Take::Batched);
            PluginHarness plugin(gateway.Port());
            return Pushed(plugin.Channel(0), burst, [&] { return gateway.Records(); });
        });
    Forwarded medium;
    {
        VirtualBusAlone bus;
        medium = Pushed(bus.Writer(), burst, [&] { return bus.Received(); });
    }
    const milliseconds soak(settings.Seconds(20, 3) * 1000);
    const Forwarded bridgeLoad = FromGateway<BridgeHarness>(1, SaturatedBuses, soak);
    const Forwarded pluginLoad = FromGateway<PluginHarness>(1, SaturatedBuses, soak);
    return {ForwardFigure("12. bridge gateway->virtualcan vs plugin", bridgeIn, pluginIn),
            ForwardFigure("12. bridge virtualcan->gateway vs plugin", bridgeOut, pluginOut),
            {"12. bridge virtualcan->gateway vs virtual bus alone", bridgeOut.Rate(), medium.Rate(), "frames/s",
             "(medium)", true, QStringLiteral("node to node on Qt's virtual bus: %1 of %2").arg(medium.delivered).arg(medium.sent)},
            {QStringLiteral("12. bridge vs plugin, lost at 42500 frames/s, %1 s").arg(soak.count() / 1000),
             // Signed: frames that did not come from the load (another
             // program on the same virtual bus) show as a negative loss.
             double(bridgeLoad.sent) - double(bridgeLoad.delivered),
             double(pluginLoad.sent) - double(pluginLoad.delivered),
             "frames", "0", false, QStringLiteral("of %1 sent").arg(bridgeLoad.sent)}};
}

} // namespace bench
