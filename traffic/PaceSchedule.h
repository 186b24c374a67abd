// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace traffic {

// When each send of a paced run is due: start + k * interval, so that the
// period does not drift with the cost of each send. A send that finds the
// run a whole interval or more behind (the machine stalled, was suspended,
// sat in a debugger) starts a new schedule from itself rather than catching
// up every missed deadline back to back: the gateway never gets two frames
// closer than the interval, but for a send that was less than an interval
// late and keeps to the schedule.
class PaceSchedule {
public:
    using Clock = std::chrono::steady_clock;

    PaceSchedule(Clock::time_point start, Clock::duration interval)
        : interval(interval), deadline(start + interval)
    {
    }

    Clock::time_point Deadline() const { return deadline; }

    // The send due at Deadline() goes out at now, not before it.
    void Advance(Clock::time_point now)
    {
        deadline += interval;
        if (deadline <= now)
            deadline = now + interval;
    }

private:
    Clock::duration interval;
    Clock::time_point deadline;
};

} // namespace traffic
