#include "ChannelInbox.h"

namespace canbus {

void ChannelInbox::Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs)
{
    if (count == 0)
        return;
    handoff.Give([=](Arrivals &pending) {
        pending.bytes.insert(pending.bytes.end(), records, records + count * protocol::FrameSize);
        pending.runs.push_back({pending.Count(), receivedNs});
    });
}

} // namespace canbus
