#pragma once

#include "CanFrame.h"
#include "Handoff.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace canbus {

// The records of one channel on their way from the receive thread to the
// thread of the device that reads them; the device is woken only when it
// has gone to rest.
class ChannelInbox {
public:
    struct Arrival {
        protocol::TCanFrame record;
        std::int64_t receivedNs; // the kernel's receive time, since the epoch
    };

    // wake runs on the receive thread; it must hand the work to the device's
    // thread and return.
    explicit ChannelInbox(std::function<void()> wake) : handoff(std::move(wake)) {}

    void Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs);
    // Everything pushed since the last call, in order, into arrivals; false
    // when there was nothing.
    bool Take(std::vector<Arrival> &arrivals) { return handoff.Take(arrivals); }

private:
    platform::Handoff<Arrival> handoff;
};

} // namespace canbus
