#pragma once

#include "CanFrame.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace canbus {

// The records of one channel on their way from the receive thread to the
// thread of the device that reads them. The receive thread only appends,
// and wakes the device only when it has gone to rest: the first frame after
// a quiet spell wakes it at once, while a flood costs it no wake at all, as
// it keeps taking until it finds the inbox empty.
class ChannelInbox {
public:
    struct Arrival {
        protocol::TCanFrame record;
        std::int64_t receivedNs; // the kernel's receive time, since the epoch
    };

    // wake runs on the receive thread; it must hand the work to the device's
    // thread and return.
    explicit ChannelInbox(std::function<void()> wake) : wake(std::move(wake)) {}

    void Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs);
    // Everything pushed since the last call, in order, into arrivals (whose
    // old content goes and whose room is reused). False when there was
    // nothing: the device is at rest then, and the next push wakes it.
    bool Take(std::vector<Arrival> &arrivals);

private:
    const std::function<void()> wake;
    std::mutex mutex;
    std::vector<Arrival> pending;
    bool awake = false;
};

} // namespace canbus
