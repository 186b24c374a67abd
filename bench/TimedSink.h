// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// Notes when each datagram reaches it, by the time the kernel stamps on it as
// it arrives: the figure is then the sender's pace, not the wake-ups of this
// thread, which plays a device of its own but shares the CPU with the program
// measured.
class TimedSink {
public:
    using Clock = std::chrono::steady_clock;

    TimedSink();
    ~TimedSink();
    std::uint16_t Port() const { return port; }
    std::vector<Clock::time_point> Arrivals();

private:
    static Clock::duration Since(const timespec &time);
    void Receive();

    const int fd;
    std::uint16_t port = 0;
    Clock::duration offset{};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<Clock::time_point> arrivals;
    std::thread thread;
};

} // namespace bench
