// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "GatewayChannel.h"
#include "PaceSchedule.h"
#include "UdpSocket.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace scope {

// The transmit list's sending thread: each started row sends its record to
// its channel of the gateway once a period, each on a drift-free schedule of
// its own (traffic's PaceSchedule), until it is stopped or the sender goes.
class TransmitSender {
public:
    TransmitSender(std::shared_ptr<platform::UdpSocket> socket, platform::GatewayAddress gateway);
    // Stops every row and waits for the thread.
    ~TransmitSender();
    TransmitSender(const TransmitSender &) = delete;
    TransmitSender &operator=(const TransmitSender &) = delete;

    // Starts row's sends, or goes on with a new record or period (the
    // schedule starts anew with a new period).
    void Set(int row, int channel, const protocol::TCanFrame &record, std::chrono::milliseconds period);
    void Stop(int row);
    // Datagrams the row has sent since it was first started.
    std::uint64_t Sent(int row) const;

private:
    struct Job {
        int channel = 0;
        protocol::TCanFrame record{};
        std::chrono::milliseconds period{0};
        traffic::PaceSchedule schedule{{}, {}};
        bool running = false;
        std::uint64_t sent = 0;
    };
    void Run();

    const std::shared_ptr<platform::UdpSocket> socket;
    const platform::GatewayAddress gateway;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Job> jobs;
    bool stopping = false;
    std::thread thread;
};

} // namespace scope
