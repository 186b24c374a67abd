// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrafficQueue.h"

#include <algorithm>

namespace tester {
namespace {

// Records a tail holds before it closes up to the last table's worth: the
// move then happens once per several tables' worth of records.
constexpr std::size_t TailCapacity = 8 * TableRows;

} // namespace

TrafficQueue::ReceivedTail::ReceivedTail() { bytes.reserve(TailCapacity * protocol::FrameSize); }

void TrafficQueue::ReceivedTail::Append(const std::uint8_t *records, std::size_t count)
{
    total += count;
    if (count >= TableRows) {
        const std::uint8_t *last = records + (count - TableRows) * protocol::FrameSize;
        bytes.assign(last, last + TableRows * protocol::FrameSize);
        return;
    }
    // Here Held() > TailCapacity - TableRows >= TableRows.
    if (Held() + count > TailCapacity)
        bytes.erase(bytes.begin(), bytes.end() - std::ptrdiff_t(TableRows * protocol::FrameSize));
    bytes.insert(bytes.end(), records, records + count * protocol::FrameSize);
}

void TrafficQueue::ReceivedTail::Pass(std::size_t count)
{
    total += count;
    bytes.clear();
}

void TrafficQueue::ReceivedTail::Clear()
{
    bytes.clear();
    total = 0;
}

void TrafficQueue::ReceivedTail::List(std::uint64_t first, std::uint64_t count,
                                      std::vector<TrafficRun> &runs) const
{
    const std::uint64_t heldFrom = total - Held();
    const std::uint64_t gone = std::min(count, heldFrom - std::min(heldFrom, first));
    if (gone != 0)
        runs.push_back({nullptr, gone, protocol::FrameSize, Direction::Received});
    if (gone != count)
        runs.push_back({bytes.data() + (first + gone - heldFrom) * protocol::FrameSize, count - gone,
                        protocol::FrameSize, Direction::Received});
}

void TrafficQueue::Batch::List(const Entry &entry, std::vector<TrafficRun> &runs) const
{
    if (entry.kind == Entry::Received)
        received[entry.channel].List(entry.first, entry.records, runs);
    else if (entry.kind == Entry::Sent)
        runs.push_back({entry.frame.data(), entry.records, 0, Direction::Sent});
}

void TrafficQueue::SetWake(std::function<void()> newWake)
{
    std::lock_guard lock(mutex);
    wake = std::move(newWake);
}

void TrafficQueue::PushReceived(const Datagram *datagrams, std::size_t count)
{
    // Of each channel, the datagrams from listed[channel] on hold the last
    // table's worth of records; those before it are only counted.
    std::size_t listed[2] = {0, 0};
    std::size_t wanted[2] = {TableRows, TableRows};
    for (std::size_t i = count; i-- > 0;) {
        const int channel = datagrams[i].channel;
        if (wanted[channel] != 0) {
            listed[channel] = i;
            wanted[channel] -= std::min(wanted[channel], datagrams[i].count);
        }
    }
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < count; ++i) {
        const Datagram &datagram = datagrams[i];
        const int channel = datagram.channel;
        ReceivedTail &tail = pending.received[channel];
        if (open[channel] == None) {
            open[channel] = pending.entries.size();
            Append({Entry::Received, std::uint8_t(channel), false, 0, 0, tail.Total(), {}});
        }
        pending.entries[open[channel]].records += datagram.count;
        if (i < listed[channel])
            tail.Pass(datagram.count);
        else
            tail.Append(datagram.records, datagram.count);
    }
}

void TrafficQueue::PushSent(int channel, std::uint32_t run, const protocol::TCanFrame &frame,
                            std::uint32_t count, bool completesRun)
{
    std::lock_guard lock(mutex);
    open[channel] = None;
    if (!pending.entries.empty()) {
        Entry &last = pending.entries.back();
        if (last.kind == Entry::Sent && last.run == run && last.channel == channel
            && !last.completesRun && count != 0) {
            last.records += count;
            last.completesRun = completesRun;
            return;
        }
    }
    Append({Entry::Sent, std::uint8_t(channel), completesRun, run, count, 0, frame});
}

void TrafficQueue::PushSendFailed(int channel, std::uint32_t run)
{
    std::lock_guard lock(mutex);
    open[channel] = None;
    Append({Entry::SendFailed, std::uint8_t(channel), false, run, 0, 0, {}});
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
    // The old batch is emptied outside the lock; its memory is used again.
    batch.entries.clear();
    for (ReceivedTail &tail : batch.received)
        tail.Clear();
    std::lock_guard lock(mutex);
    std::swap(batch, pending);
    open[0] = open[1] = None;
}

} // namespace tester
