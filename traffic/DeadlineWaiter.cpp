// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeadlineWaiter.h"

namespace traffic {

bool DeadlineWaiter::WaitUntil(Clock::time_point deadline, Clock::duration awake)
{
    {
        std::unique_lock lock(mutex);
        if (wake.wait_until(lock, deadline - awake, [this] { return Stopped(); }))
            return false;
    }
    while (!Stopped() && Clock::now() < deadline) {
    }
    return !Stopped();
}

void DeadlineWaiter::Stop()
{
    {
        std::lock_guard lock(mutex);
        stopped.store(true);
    }
    wake.notify_all();
}

} // namespace traffic
