#include "RecordQueue.h"

#include <cstring>

namespace cli {

void RecordQueue::Push(const traffic::RecordRun *runs, std::size_t count)
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i)
        bytes += sizeof(Header) + runs[i].count * protocol::FrameSize;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return queued.size() < limit || closed; });
    const bool wasEmpty = queued.empty();
    std::size_t at = queued.size();
    queued.resize(at + bytes);
    for (std::size_t i = 0; i < count; ++i) {
        const Header header{runs[i].arrivedNs, std::uint32_t(runs[i].channel), std::uint32_t(runs[i].count)};
        std::memcpy(queued.data() + at, &header, sizeof header);
        at += sizeof header;
        std::memcpy(queued.data() + at, runs[i].records, runs[i].count * protocol::FrameSize);
        at += runs[i].count * protocol::FrameSize;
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
    const bool wasFull = queued.size() >= limit;
    queued.swap(taken);
    lock.unlock();
    if (wasFull)
        changed.notify_all();
    return true;
}

void RecordQueue::Close()
{
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

} // namespace cli
