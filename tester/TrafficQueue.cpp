#include "TrafficQueue.h"


namespace tester {

TrafficQueue::TrafficQueue(std::size_t maxBytes) : maxBytes(maxBytes) {}

void TrafficQueue::SetWake(std::function<void()> newWake)
{
    std::lock_guard lock(mutex);
    wake = std::move(newWake);
}

void TrafficQueue::PushReceived(const Datagram *datagrams, std::size_t count)
{
    std::lock_guard lock(mutex);
    for (const Datagram *datagram = datagrams; datagram != datagrams + count; ++datagram) {
        const auto records = std::uint32_t(datagram->length / FrameSize);
        if (receivedBytes + datagram->length > maxBytes) {
            dropped += records;
            continue;
        }
        receivedBytes += datagram->length;
        Append({Entry::Received, 0, false, datagram->sourcePort, 0, records, 0}, datagram->data,
               datagram->length);
    }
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
    Append({Entry::Sent, std::uint8_t(channel), completesRun, 0, run, count, 0}, frame.data(),
           frame.size());
}

void TrafficQueue::PushSendFailed(int channel, std::uint32_t run)
{
    std::lock_guard lock(mutex);
    Append({Entry::SendFailed, std::uint8_t(channel), false, 0, run, 0, 0}, nullptr, 0);
}

void TrafficQueue::Append(const Entry &entry, const std::uint8_t *data, std::size_t length)
{
    const bool wasEmpty = pending.entries.empty();
    pending.entries.push_back(entry);
    pending.entries.back().offset = pending.bytes.size();
    pending.bytes.insert(pending.bytes.end(), data, data + length);
    if (wasEmpty && wake)
        wake();
}

void TrafficQueue::TakeAll(Batch &batch)
{
    batch.entries.clear();
    batch.bytes.clear();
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
