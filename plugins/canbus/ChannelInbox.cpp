#include "ChannelInbox.h"

namespace canbus {

void ChannelInbox::Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs)
{
    if (count == 0)
        return;
    handoff.Give([=](Arrivals &pending) { pending.Append(records, count, receivedNs); });
}

} // namespace canbus
