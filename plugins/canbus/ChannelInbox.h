// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Arrivals.h"
#include "Handoff.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace canbus {

// The most frames a device keeps for its program: received and not read, or
// written while it connects. Many seconds of a saturated bus, as
// corvane-bridge keeps at most; more waiting means the program cannot keep
// up, and new frames are dropped rather than memory spent.
constexpr std::size_t MostWaiting = std::size_t(1) << 18;

// The records of one channel on their way from the receive thread to the
// thread of the device that reads them; the device is woken only when it
// has gone to rest. The inbox holds at most limit records beyond what the
// device has released: the newest beyond that are dropped and counted.
class ChannelInbox {
public:
    // wake runs on the pushing thread; it must hand the work to the
    // device's thread and return.
    explicit ChannelInbox(std::function<void()> wake, std::size_t limit = MostWaiting);

    // From one thread at a time (the link's lock). The first records that
    // fit go in; when some are dropped and no drop is pending, the device
    // is woken too, so that it hears of it.
    void Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs);
    // Everything pushed since the last call, in order, into arrivals; false
    // when there was nothing.
    bool Take(Arrivals &arrivals) { return handoff.Take(arrivals); }

    // From the device's thread: released records in all have left the
    // device's keeping (read, or refused by its filter); never fewer than
    // before. Gives how many are kept now, taken or not.
    std::size_t Release(std::uint64_t released);
    // Records dropped in all so far.
    std::uint64_t Dropped() const { return dropped.load(std::memory_order_acquire); }
    // The device has reported the drops so far: the next drop wakes it again.
    void DropsReported() { dropping.store(false, std::memory_order_release); }

private:
    const std::function<void()> wake;
    const std::size_t limit;
    platform::Handoff<Arrivals> handoff;
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::uint64_t> released{0};
    std::atomic<std::uint64_t> dropped{0};
    std::atomic<bool> dropping{false};
};

} // namespace canbus
