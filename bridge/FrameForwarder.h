// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Handoff.h"

#include <QCanBusDevice>
#include <QCanBusFrame>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bridge {

// One way across a bridge: frames read off one device, in that device's
// thread, are written to the other in the other's thread, in order. Only
// data and remote frames cross, which is all a bus carries from one side to
// the other; the rest, frames beyond what may wait, and frames the other
// side refuses are dropped and counted.
class FrameForwarder {
public:
    // Many seconds of two saturated buses; more waiting means the far side
    // cannot keep up, and new frames are dropped rather than memory spent.
    static constexpr std::size_t MostWaiting = std::size_t(1) << 18;

    // Both devices must outlive the forwarder's connections: the owner lets
    // go of them first.
    FrameForwarder(QCanBusDevice &from, QCanBusDevice &to);
    FrameForwarder(const FrameForwarder &) = delete;
    FrameForwarder &operator=(const FrameForwarder &) = delete;

    std::uint64_t Forwarded() const { return forwarded.load(std::memory_order_relaxed); }
    std::uint64_t Dropped() const { return dropped.load(std::memory_order_relaxed); }

private:
    // In from's thread.
    void Read();
    // In to's thread: writes the batch that waited, then lets other events
    // in before looking again.
    void Write();
    void WriteLater();

    QCanBusDevice &from;
    QCanBusDevice &to;
    platform::Handoff<std::vector<QCanBusFrame>> waiting;
    std::vector<QCanBusFrame> taken;
    std::atomic<std::uint64_t> forwarded{0};
    std::atomic<std::uint64_t> dropped{0};
};

} // namespace bridge
