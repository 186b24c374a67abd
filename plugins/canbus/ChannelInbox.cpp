#include "ChannelInbox.h"

namespace canbus {

void ChannelInbox::Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs)
{
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = 0; i < count; ++i)
            pending.push_back({protocol::FrameAt(records + i * protocol::FrameSize), receivedNs});
        first = !awake;
        awake = true;
    }
    if (first)
        wake();
}

bool ChannelInbox::Take(std::vector<Arrival> &arrivals)
{
    arrivals.clear();
    const std::lock_guard<std::mutex> lock(mutex);
    arrivals.swap(pending);
    awake = !arrivals.empty();
    return awake;
}

} // namespace canbus
