// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace emulator {

// One CAN wire shared by a few nodes: a frame waits until the wire is free,
// holds it for its wire time, and completes at the end of that time. Times
// are nanoseconds on one monotonic clock. Each node queues at most
// queueLimit frames; a frame offered beyond that is refused, as a full
// transmit queue refuses it.
class Wire {
public:
    struct Transmission {
        int from = 0; // the sending node
        int to = 0;   // the node that hears it
        protocol::BusFrame frame;
        std::int64_t offeredAt = 0;
        std::int64_t wireNs = 0;
    };

    Wire(int nodes, std::size_t queueLimit) : queued(std::size_t(nodes)), queueLimit(queueLimit) {}

    bool Offer(const Transmission &transmission);

    // The transmissions that have ended by now, in the order they held the
    // wire; they leave the queue.
    std::vector<Transmission> Complete(std::int64_t now);

    // When the next transmission ends, if one is waiting.
    std::optional<std::int64_t> NextCompletion() const;

private:
    std::int64_t EndOfHead() const;

    std::deque<Transmission> waiting;
    std::vector<std::size_t> queued;
    std::size_t queueLimit;
    std::int64_t freeAt = 0;
};

} // namespace emulator
