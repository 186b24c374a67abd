// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "DeadlineWaiter.h"
#include "TesterConnection.h"

#include <memory>
#include <thread>

namespace tester {

class TrafficQueue;

// One sending run: what to send, where, how often.
struct SendJob {
    std::shared_ptr<const TesterConnection> connection;
    int channel = 0;
    protocol::TCanFrame frame{};
    std::uint32_t total = 0;    // compared unsigned: a negative total runs until stopped
    std::uint32_t interval = 0; // milliseconds waited before every send
    std::uint32_t run = 0;
};

// The thread of one sending run. A paced run waits before every send until
// the deadline its PaceSchedule sets; a run without pause sends its frames a
// batch at a time. A stop or a released socket ends it without sending. What
// it sends, its completion and a failure are queued for the window thread.
class Sender {
public:
    Sender(SendJob job, std::shared_ptr<TrafficQueue> queue);
    // Stops the run and waits for the thread, which wakes at once.
    ~Sender();

    Sender(const Sender &) = delete;
    Sender &operator=(const Sender &) = delete;

    void Stop();

private:
    void Run(const SendJob &job, TrafficQueue &queue);

    traffic::DeadlineWaiter waiter;
    std::thread thread;
};

} // namespace tester
