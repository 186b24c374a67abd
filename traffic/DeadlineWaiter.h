// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace traffic {

// Waits for the deadlines of a paced sender. Waking from a sleep can come a
// millisecond or more late on a busy or virtual machine, so the last stretch
// before each deadline is spent awake instead. Stop() ends a wait at once,
// from any thread, and every wait after it.
class DeadlineWaiter {
public:
    using Clock = std::chrono::steady_clock;

    // Sleeps until awake before deadline, then stays awake until it. False
    // when stopped.
    bool WaitUntil(Clock::time_point deadline, Clock::duration awake);
    void Stop();
    bool Stopped() const { return stopped.load(std::memory_order_relaxed); }

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopped{false};
};

// The stretch spent awake before each deadline of sends interval apart: a
// tenth of the interval and at most 1 ms, which keeps frames to their pace
// well within a millisecond at that cost in CPU time.
inline DeadlineWaiter::Clock::duration AwakeStretch(DeadlineWaiter::Clock::duration interval)
{
    return std::min<DeadlineWaiter::Clock::duration>(interval / 10, std::chrono::milliseconds(1));
}

} // namespace traffic
