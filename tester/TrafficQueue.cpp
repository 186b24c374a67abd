#include "TrafficQueue.h"

namespace tester {
namespace {

// Free chunks kept for the next flood; beyond these, memory goes back.
constexpr std::size_t KeptChunks = 8;

} // namespace

TrafficQueue::TrafficQueue(std::size_t maxBytes)
    : maxBytes(maxBytes), pool(ChunkPool::Create(KeptChunks))
{
}

void TrafficQueue::SetWake(std::function<void()> newWake)
{
    std::lock_guard lock(mutex);
    wake = std::move(newWake);
}

std::size_t TrafficQueue::PushReceived(const ChunkPool::Chunk &chunk, const Datagram *datagrams,
                                       std::size_t count)
{
    std::lock_guard lock(mutex);
    std::size_t kept = 0;
    const Datagram *datagram = datagrams;
    for (; datagram != datagrams + count; ++datagram) {
        if (receivedBytes + datagram->length > maxBytes)
            break;
        receivedBytes += datagram->length;
        kept += datagram->length;
        Append({Entry::Received, 0, false, datagram->sourcePort, 0,
                std::uint32_t(datagram->length / FrameSize), datagram->data, {}});
    }
    for (; datagram != datagrams + count; ++datagram)
        dropped += datagram->length / FrameSize;
    if (kept != 0 && (pending.chunks.empty() || pending.chunks.back() != chunk))
        pending.chunks.push_back(chunk);
    return kept;
}

void TrafficQueue::PushSent(int channel, std::uint32_t run, const TCanFrame &frame,
                            std::uint32_t count, bool completesRun)
{
    std::lock_guard lock(mutex);
    if (!pending.entries.empty()) {
        Entry &last = pending.entries.back();
        if (last.kind == Entry::Sent && last.run == run && last.channel == channel
            && !last.completesRun && count != 0) {
            last.records += count;
            last.completesRun = completesRun;
            return;
        }
    }
    Append({Entry::Sent, std::uint8_t(channel), completesRun, 0, run, count, nullptr, frame});
}

void TrafficQueue::PushSendFailed(int channel, std::uint32_t run)
{
    std::lock_guard lock(mutex);
    Append({Entry::SendFailed, std::uint8_t(channel), false, 0, run, 0, nullptr, {}});
}

void TrafficQueue::Append(const Entry &entry)
{
    const bool wasEmpty = pending.entries.empty();
    pending.entries.push_back(entry);
    if (wasEmpty && wake)
        wake();
}

void TrafficQueue::TakeAll(Batch &batch)
{
    // The chunks go back to the pool here, outside the lock.
    batch.entries.clear();
    batch.chunks.clear();
    std::lock_guard lock(mutex);
    std::swap(batch, pending);
    receivedBytes = 0;
}

std::uint64_t TrafficQueue::DroppedRecords() const
{
    std::lock_guard lock(mutex);
    return dropped;
}

} // namespace tester
