// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordQueue.h"

#include <cstring>

namespace traffic {

void RecordQueue::Push(const RecordRun *runs, std::size_t count)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queued.size() < limit || closed; });
    const bool wasEmpty = queued.empty();
    for (std::size_t i = 0; i < count; ++i) {
        const Header header{runs[i].arrivedNs, std::uint32_t(runs[i].gateway), std::uint16_t(runs[i].channel),
                            std::uint16_t(runs[i].count)};
        const auto *headerBytes = reinterpret_cast<const std::uint8_t *>(&header);
        queued.insert(queued.end(), headerBytes, headerBytes + sizeof header);
        queued.insert(queued.end(), runs[i].records, runs[i].records + runs[i].count * protocol::FrameSize);
    }
    lock.unlock();
    // The writer waits only on an empty queue.
    if (wasEmpty)
        changed.notify_all();
}

bool RecordQueue::Take(std::vector<std::uint8_t> &taken)
{
    taken.clear();
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !queued.empty() || closed; });
    if (queued.empty())
        return false;
    SwapOut(lock, taken);
    return true;
}

bool RecordQueue::TakeUntil(std::vector<std::uint8_t> &taken, std::chrono::steady_clock::time_point deadline)
{
    taken.clear();
    std::unique_lock lock(mutex);
    changed.wait_until(lock, deadline, [&] { return !queued.empty() || closed; });
    if (queued.empty())
        return !closed;
    SwapOut(lock, taken);
    return true;
}

void RecordQueue::TakeWaiting(std::vector<std::uint8_t> &taken)
{
    taken.clear();
    std::unique_lock lock(mutex);
    SwapOut(lock, taken);
}

void RecordQueue::SwapOut(std::unique_lock<std::mutex> &lock, std::vector<std::uint8_t> &taken)
{
    const bool wasFull = queued.size() >= limit;
    queued.swap(taken);
    lock.unlock();
    // The receive thread waits only on a full queue.
    if (wasFull)
        changed.notify_all();
}

void RecordQueue::Close()
{
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

} // namespace traffic
