// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wire.h"

#include <algorithm>

namespace emulator {

bool Wire::Offer(const Transmission &transmission)
{
    std::size_t &count = queued[std::size_t(transmission.from)];
    if (count >= queueLimit)
        return false;
    ++count;
    waiting.push_back(transmission);
    return true;
}

std::int64_t Wire::EndOfHead() const
{
    const Transmission &head = waiting.front();
    return std::max(freeAt, head.offeredAt) + head.wireNs;
}

std::vector<Wire::Transmission> Wire::Complete(std::int64_t now)
{
    std::vector<Transmission> done;
    while (!waiting.empty() && EndOfHead() <= now) {
        freeAt = EndOfHead();
        done.push_back(waiting.front());
        --queued[std::size_t(waiting.front().from)];
        waiting.pop_front();
    }
    return done;
}

std::optional<std::int64_t> Wire::NextCompletion() const
{
    if (waiting.empty())
        return std::nullopt;
    return EndOfHead();
}

} // namespace emulator
