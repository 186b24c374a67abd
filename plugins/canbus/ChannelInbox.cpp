// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelInbox.h"

#include <algorithm>

namespace canbus {

ChannelInbox::ChannelInbox(std::function<void()> wake, std::size_t limit)
    : wake(wake), limit(limit), handoff(std::move(wake))
{
}

void ChannelInbox::Push(const std::uint8_t *records, std::size_t count, std::int64_t receivedNs)
{
    if (count == 0)
        return;
    const std::uint64_t held = accepted.load(std::memory_order_relaxed) - released.load(std::memory_order_acquire);
    const std::size_t fit = held >= limit ? 0 : std::min(count, std::size_t(limit - held));
    if (fit > 0) {
        accepted.fetch_add(fit, std::memory_order_release);
        handoff.Give([=](Arrivals &pending) { pending.Append(records, fit, receivedNs); });
    }
    if (fit < count) {
        dropped.fetch_add(count - fit, std::memory_order_release);
        if (!dropping.exchange(true, std::memory_order_acq_rel))
            wake();
    }
}

std::size_t ChannelInbox::Release(std::uint64_t total)
{
    released.store(total, std::memory_order_release);
    return std::size_t(accepted.load(std::memory_order_acquire) - total);
}

} // namespace canbus
