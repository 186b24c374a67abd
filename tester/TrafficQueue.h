// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "GatewayReceiver.h"
#include "TrafficRun.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tester {

// What the receiver and the senders hand to the window thread, in the order
// it happened. Producers never wait for the window: they append under a short
// lock, and the first entry after a drain wakes the window thread once.
//
// Received records merge into the channel's latest entry as long as nothing
// else of that channel came after it, and of a channel's received records
// only the latest table's worth is held: a table can list no more, so a flood
// costs the queue a count and a fixed amount of memory however long the
// window takes to drain it.
class TrafficQueue {
public:
    struct Entry {
        enum Kind : std::uint8_t { Received, Sent, SendFailed };
        Kind kind;
        std::uint8_t channel;
        bool completesRun;     // Sent: the run's last datagram
        std::uint32_t run;     // Sent, SendFailed
        std::uint64_t records; // Received, Sent
        std::uint64_t first;   // Received: index of its first among the channel's received records
        protocol::TCanFrame frame;       // Sent: the one record sent
    };

    // The latest records received on one channel: at least the last table's
    // worth of them, side by side.
    class ReceivedTail {
    public:
        ReceivedTail();
        void Append(const std::uint8_t *records, std::size_t count);
        // count records that are followed by at least a table's worth more:
        // counted, never listed.
        void Pass(std::size_t count);
        void Clear();
        std::uint64_t Total() const { return total; }
        // Lists count records from index first on, those no longer held as
        // a run without records.
        void List(std::uint64_t first, std::uint64_t count, std::vector<TrafficRun> &runs) const;

    private:
        std::size_t Held() const { return bytes.size() / protocol::FrameSize; }

        std::vector<std::uint8_t> bytes;
        std::uint64_t total = 0; // records appended since the last Clear
    };

    struct Batch {
        std::vector<Entry> entries;
        ReceivedTail received[2];
        // Appends the entry's records, as the table lists them, to runs.
        void List(const Entry &entry, std::vector<TrafficRun> &runs) const;
    };

    // The records of one received datagram, for the channel it came on.
    using Datagram = traffic::RecordRun;

    // wake is called, under the queue's lock, when the queue turns non-empty;
    // an empty function stops the wake-ups (the window is going away).
    void SetWake(std::function<void()> wake);

    // Datagrams received together, in order, under one lock.
    void PushReceived(const Datagram *datagrams, std::size_t count);
    // count copies of frame went out; runs of these merge into one entry.
    void PushSent(int channel, std::uint32_t run, const protocol::TCanFrame &frame, std::uint32_t count,
                  bool completesRun);
    void PushSendFailed(int channel, std::uint32_t run);

    // Moves everything queued into batch (whose old contents are dropped).
    void TakeAll(Batch &batch);

private:
    static constexpr std::size_t None = std::size_t(-1);

    void Append(const Entry &entry);

    std::mutex mutex;
    Batch pending;
    std::size_t open[2] = {None, None}; // per channel, the entry received records merge into
    std::function<void()> wake;
};

} // namespace tester
