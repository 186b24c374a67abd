// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopBus.h"

#include "SteadyClock.h"

namespace emulator {

LoopWire::LoopWire(bool paced) : paced(paced), wire(3, QueueLimit)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &LoopWire::Pump);
}

std::unique_ptr<CanBus> LoopWire::End(int channel)
{
    auto end = std::make_unique<LoopBus>(*this, channel);
    ends[std::size_t(channel)] = end.get();
    return end;
}

bool LoopWire::Offer(int from, int to, const protocol::BusFrame &frame, const protocol::BitTiming &timing)
{
    const std::int64_t wireNs = paced ? protocol::WireTimeNs(frame, timing) : 0;
    if (!wire.Offer({from, to, frame, platform::SteadyNs(), wireNs}))
        return false;
    Pump();
    return true;
}

void LoopWire::Pump()
{
    for (const Wire::Transmission &done : wire.Complete(platform::SteadyNs())) {
        if (LoopBus *receiver = ends[std::size_t(done.to)])
            emit receiver->Received(done.frame);
        if (done.from != GeneratorNode)
            if (LoopBus *sender = ends[std::size_t(done.from)])
                emit sender->Transmitted(done.frame);
    }
    if (const auto next = wire.NextCompletion()) {
        const std::int64_t waitNs = *next - platform::SteadyNs();
        timer.start(int(waitNs <= 0 ? 0 : (waitNs + 999999) / 1000000));
    }
}

} // namespace emulator
