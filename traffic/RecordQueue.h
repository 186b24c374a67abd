// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "GatewayReceiver.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace traffic {

// Records on their way from the receive thread to the one that uses them (a
// dump's writer, a window): the receive thread copies each run in as it
// came, unformatted, and the other takes all that waits at once, so that
// neither formatting, a slow disk nor a busy window holds up the socket.
class RecordQueue {
public:
    // limit: bytes the queue holds before the receive thread waits for the
    // writer; the system's receive buffer then takes the flood, and what it
    // drops is counted.
    explicit RecordQueue(std::size_t limit) : limit(limit) {}

    // The receive thread's sink.
    void Push(const RecordRun *runs, std::size_t count);
    // Swaps everything queued into taken (what it held is dropped), waiting
    // until there is something or the queue is closed. False once it is
    // closed and empty.
    bool Take(std::vector<std::uint8_t> &taken);
    // The same, waiting no longer than until deadline: taken is then empty
    // (a writer that flushes what it holds once in a while takes so).
    bool TakeUntil(std::vector<std::uint8_t> &taken, std::chrono::steady_clock::time_point deadline);
    // Swaps everything queued into taken without waiting: empty when nothing
    // waits (a window's timer takes so).
    void TakeWaiting(std::vector<std::uint8_t> &taken);
    // No more pushes come; Take returns what is left, then false.
    void Close();

    // Walks the runs of what Take returned: each run's gateway, channel,
    // records, count and arrival time.
    template <class Visit>
    static void ForEachRun(const std::vector<std::uint8_t> &taken, Visit visit);

private:
    struct Header {
        std::int64_t arrivedNs;
        std::uint32_t gateway;
        std::uint16_t channel;
        std::uint16_t count;
    };

    void SwapOut(std::unique_lock<std::mutex> &lock, std::vector<std::uint8_t> &taken);

    const std::size_t limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> queued;
    bool closed = false;
};

template <class Visit>
void RecordQueue::ForEachRun(const std::vector<std::uint8_t> &taken, Visit visit)
{
    std::size_t at = 0;
    while (at < taken.size()) {
        Header header;
        std::memcpy(&header, taken.data() + at, sizeof header);
        at += sizeof header;
        visit(std::size_t(header.gateway), int(header.channel), taken.data() + at, std::size_t(header.count), header.arrivedNs);
        at += header.count * protocol::FrameSize;
    }
}

} // namespace traffic
