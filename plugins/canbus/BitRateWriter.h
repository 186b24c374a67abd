#pragma once

#include "BitTiming.h"
#include "Expected.h"
#include "GatewayChannel.h"

#include <QObject>
#include <QVariant>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace canbus {

// The BTR0 and BTR1 values customary for the gateway's 16 MHz controller at
// the bit rate a BitRateKey value gives; refused when no setting makes that
// rate exactly.
platform::Expected<protocol::BitTiming> TimingForBitRate(const QVariant &bitRate);

// Sets the channel's bus timing in the gateway: reads its configuration and,
// where the channel's BTR0 and BTR1 differ from timing, writes it back with
// them, every other field as read. Blocks for the exchange, a second and
// more when the gateway does not answer. listenPort 0 takes a free port,
// which serves a gateway that answers the sender.
platform::Expected<void> WriteTiming(const GatewayChannel &channel, const protocol::BitTiming &timing,
                                     std::uint16_t configPort, std::uint16_t listenPort);

// A WriteTiming on a thread of Qt's global pool, so that the device's thread
// waits for no gateway. Its outcome goes to done on receiver's thread, unless
// the device took it with Wait or let go of it with Cancel first.
class PendingTimingWrite : public std::enable_shared_from_this<PendingTimingWrite> {
public:
    using Done = std::function<void(const platform::Expected<void> &)>;

    static std::shared_ptr<PendingTimingWrite> Start(const GatewayChannel &channel, const protocol::BitTiming &timing,
                                                     std::uint16_t configPort, std::uint16_t listenPort,
                                                     QObject *receiver, Done done);
    PendingTimingWrite(QObject *receiver, Done done) : receiver(receiver), done(std::move(done)) {}

    // From receiver's thread: waits for the outcome and takes it, so that
    // done is not called.
    platform::Expected<void> Wait();
    // From receiver's thread: done is not called. Before receiver goes.
    void Cancel();

private:
    void Finish(platform::Expected<void> outcome);
    void HandOver();

    std::mutex mutex;
    std::condition_variable finished;
    std::optional<platform::Expected<void>> result;
    QObject *receiver;
    Done done;
};

} // namespace canbus
