#pragma once

#include "Arrivals.h"
#include "Handoff.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace canbus {

// The records of one channel on their way from the receive thread to the
// thread of the device that reads them; the device is woken only when it
// has gone to rest.
class ChannelInbox {
public:
    // wake runs on the receive thread; it must hand the work to the device's
    // thread and return.
    explicit ChannelInbox(std::function<void()> wake) : handoff(std::move(wake)) {}

    void Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs);
    // Everything pushed since the last call, in order, into arrivals; false
    // when there was nothing.
    bool Take(Arrivals &arrivals) { return handoff.Take(arrivals); }

private:
    platform::Handoff<Arrivals> handoff;
};

} // namespace canbus
