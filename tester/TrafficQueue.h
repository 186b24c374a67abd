#pragma once

#include "CanFrame.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tester {

// What the receiver and the senders hand to the window thread, in the order
// it happened. Producers never wait for the window: they append under a short
// lock, and the first entry after a drain wakes the window thread once.
class TrafficQueue {
public:
    struct Entry {
        enum Kind : std::uint8_t { Received, Sent, SendFailed };
        Kind kind;
        std::uint8_t channel;      // Sent, SendFailed
        bool completesRun;         // Sent: the run's last datagram
        std::uint16_t sourcePort;  // Received
        std::uint32_t run;         // Sent, SendFailed
        std::uint32_t records;     // Received, Sent
        std::size_t offset;        // Received: datagram; Sent: the one record sent
    };
    struct Batch {
        std::vector<Entry> entries;
        std::vector<std::uint8_t> bytes;
        const std::uint8_t *At(const Entry &entry) const { return bytes.data() + entry.offset; }
    };

    // maxBytes bounds the received bytes waiting for the window.
    explicit TrafficQueue(std::size_t maxBytes);

    // wake is called, under the queue's lock, when the queue turns non-empty;
    // an empty function stops the wake-ups (the window is going away).
    void SetWake(std::function<void()> wake);

    struct Datagram {
        std::uint16_t sourcePort;
        const std::uint8_t *data;
        std::size_t length;
    };
    // Whole datagrams of records, in order, under one lock. A datagram that
    // does not fit is dropped and its records counted in DroppedRecords.
    void PushReceived(const Datagram *datagrams, std::size_t count);
    // count copies of frame went out; runs of these merge into one entry.
    void PushSent(int channel, std::uint32_t run, const TCanFrame &frame, std::uint32_t count,
                  bool completesRun);
    void PushSendFailed(int channel, std::uint32_t run);

    // Moves everything queued into batch (whose old contents are dropped).
    void TakeAll(Batch &batch);

    std::uint64_t DroppedRecords() const;

private:
    void Append(const Entry &entry, const std::uint8_t *data, std::size_t length);

    const std::size_t maxBytes;
    mutable std::mutex mutex;
    Batch pending;
    std::size_t receivedBytes = 0;
    std::uint64_t dropped = 0;
    std::function<void()> wake;
};

} // namespace tester
