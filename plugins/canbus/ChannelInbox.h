#pragma once

#include "CanFrame.h"
#include "Handoff.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace canbus {

// The records of one channel on their way from the receive thread to the
// thread of the device that reads them; the device is woken only when it
// has gone to rest.
class ChannelInbox {
public:
    // Records as they arrived, each datagram's copied whole.
    struct Arrivals {
        // Records up to end (a record count) arrived at receivedNs, the
        // kernel's receive time since the epoch.
        struct Run {
            std::size_t end;
            std::int64_t receivedNs;
        };
        std::vector<std::uint8_t> bytes;
        std::vector<Run> runs;

        std::size_t Count() const { return bytes.size() / protocol::FrameSize; }
        const std::uint8_t *Record(std::size_t index) const { return bytes.data() + index * protocol::FrameSize; }
        bool empty() const { return runs.empty(); }
        void clear()
        {
            bytes.clear();
            runs.clear();
        }
        void swap(Arrivals &other)
        {
            bytes.swap(other.bytes);
            runs.swap(other.runs);
        }
    };

    // wake runs on the receive thread; it must hand the work to the device's
    // thread and return.
    explicit ChannelInbox(std::function<void()> wake) : handoff(std::move(wake)) {}

    void Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs);
    // Everything pushed since the last call, in order, into arrivals; false
    // when there was nothing.
    bool Take(Arrivals &arrivals) { return handoff.Take(arrivals); }

private:
    platform::Handoff<Arrivals> handoff;
};

} // namespace canbus
