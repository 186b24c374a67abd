#include "BitRateWriter.h"

#include "ConfigClient.h"
#include "FerrixLog.h"

#include <QThreadPool>

namespace canbus {

platform::Expected<protocol::BitTiming> TimingForBitRate(const QVariant &bitRate)
{
    bool ok = false;
    const int rate = bitRate.toInt(&ok);
    const std::optional<protocol::BitTiming> timing = ok ? protocol::TimingForBitRate(rate) : std::nullopt;
    if (!timing)
        return platform::Failure{
            QStringLiteral("the gateway's 16 MHz controller cannot make a bit rate of %1 bit/s exactly")
                .arg(bitRate.toString())};
    return *timing;
}

platform::Expected<void> WriteTiming(const GatewayChannel &channel, const protocol::BitTiming &timing,
                                     std::uint16_t configPort, std::uint16_t listenPort)
{
    traffic::ConfigClientOptions options;
    options.gateway = {channel.ip, configPort};
    options.hostPort = listenPort;
    try {
        traffic::ConfigClient client(options);
        protocol::TGatewayConfig record = client.Read().Config;
        protocol::TCanChannelConfig &can = record.Can(channel.channel);
        // Each write rewrites the gateway's stored settings and restarts
        // its controller.
        if (can.Btr0 == timing.btr0 && can.Btr1 == timing.btr1) {
            qCDebug(ferrixLog, "%s already runs at BTR0 %02X BTR1 %02X", qPrintable(channel.Name()), timing.btr0,
                    timing.btr1);
            return {};
        }
        can.Btr0 = timing.btr0;
        can.Btr1 = timing.btr1;
        if (client.Write(record).Config.ToBytes() != record.ToBytes())
            return platform::Failure{QStringLiteral("the gateway at %1 did not keep the bit rate of CAN%2")
                                         .arg(client.GatewayText())
                                         .arg(channel.channel)};
        qCInfo(ferrixLog, "wrote BTR0 %02X BTR1 %02X into %s", timing.btr0, timing.btr1, qPrintable(channel.Name()));
    } catch (const traffic::ConfigError &error) {
        return platform::Failure{QStringLiteral("setting the bit rate of CAN%1: %2")
                                     .arg(channel.channel)
                                     .arg(error.Message)};
    }
    return {};
}

std::shared_ptr<PendingTimingWrite> PendingTimingWrite::Start(const GatewayChannel &channel,
                                                              const protocol::BitTiming &timing,
                                                              std::uint16_t configPort, std::uint16_t listenPort,
                                                              QObject *receiver, Done done)
{
    auto write = std::make_shared<PendingTimingWrite>(receiver, std::move(done));
    // The pool is waited for when the application ends.
    QThreadPool::globalInstance()->start([write, channel, timing, configPort, listenPort] {
        write->Finish(WriteTiming(channel, timing, configPort, listenPort));
    });
    return write;
}

void PendingTimingWrite::Finish(platform::Expected<void> outcome)
{
    const std::lock_guard<std::mutex> lock(mutex);
    result = std::move(outcome);
    finished.notify_all();
    // Under the lock: Cancel, which comes before the receiver goes, cannot
    // pass this while it posts.
    if (receiver)
        QMetaObject::invokeMethod(receiver, [self = shared_from_this()] { self->HandOver(); }, Qt::QueuedConnection);
}

void PendingTimingWrite::HandOver()
{
    Done taken;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!receiver)
            return;
        receiver = nullptr;
        taken = std::move(done);
    }
    taken(*result);
}

platform::Expected<void> PendingTimingWrite::Wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return result.has_value(); });
    receiver = nullptr;
    done = {};
    return *result;
}

void PendingTimingWrite::Cancel()
{
    const std::lock_guard<std::mutex> lock(mutex);
    receiver = nullptr;
    done = {};
}

} // namespace canbus
