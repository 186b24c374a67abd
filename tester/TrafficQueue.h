#pragma once

#include "CanFrame.h"
#include "ChunkPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tester {

// What the receiver and the senders hand to the window thread, in the order
// it happened. Producers never wait for the window: they append under a short
// lock, and the first entry after a drain wakes the window thread once.
// Received datagrams are not copied: they stay in the chunk the receiver took
// them into, which the batch holding them keeps alive.
class TrafficQueue {
public:
    struct Entry {
        enum Kind : std::uint8_t { Received, Sent, SendFailed };
        Kind kind;
        std::uint8_t channel;        // Sent, SendFailed
        bool completesRun;           // Sent: the run's last datagram
        std::uint16_t sourcePort;    // Received
        std::uint32_t run;           // Sent, SendFailed
        std::uint32_t records;       // Received, Sent
        const std::uint8_t *data;    // Received: the datagram
        TCanFrame frame;             // Sent: the one record sent
    };
    struct Batch {
        std::vector<Entry> entries;
        std::vector<ChunkPool::Chunk> chunks;
        const std::uint8_t *At(const Entry &entry) const
        {
            return entry.kind == Entry::Sent ? entry.frame.data() : entry.data;
        }
    };
    struct Datagram {
        std::uint16_t sourcePort;
        const std::uint8_t *data; // in the chunk it is pushed with
        std::size_t length;
    };

    // maxBytes bounds the received bytes waiting for the window.
    explicit TrafficQueue(std::size_t maxBytes);

    // wake is called, under the queue's lock, when the queue turns non-empty;
    // an empty function stops the wake-ups (the window is going away).
    void SetWake(std::function<void()> wake);

    // Memory for the receiver to take datagrams into.
    ChunkPool::Chunk NewChunk() { return pool->Take(); }
    // Whole datagrams of records, in order, side by side in chunk, under one
    // lock. From the first datagram that does not fit on, they are dropped
    // and their records counted in DroppedRecords. Returns the bytes kept,
    // which the first datagrams take up.
    std::size_t PushReceived(const ChunkPool::Chunk &chunk, const Datagram *datagrams,
                             std::size_t count);
    // count copies of frame went out; runs of these merge into one entry.
    void PushSent(int channel, std::uint32_t run, const TCanFrame &frame, std::uint32_t count,
                  bool completesRun);
    void PushSendFailed(int channel, std::uint32_t run);

    // Moves everything queued into batch (whose old contents are dropped).
    void TakeAll(Batch &batch);

    std::uint64_t DroppedRecords() const;

private:
    void Append(const Entry &entry);

    const std::size_t maxBytes;
    const std::shared_ptr<ChunkPool> pool;
    mutable std::mutex mutex;
    Batch pending;
    std::size_t receivedBytes = 0;
    std::uint64_t dropped = 0;
    std::function<void()> wake;
};

} // namespace tester
