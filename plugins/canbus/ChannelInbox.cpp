#include "ChannelInbox.h"

namespace canbus {

void ChannelInbox::Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs)
{
    handoff.Give([=](std::vector<Arrival> &pending) {
        for (std::size_t i = 0; i < count; ++i)
            pending.push_back({protocol::FrameAt(records + i * protocol::FrameSize), receivedNs});
    });
}

} // namespace canbus
