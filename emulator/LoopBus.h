// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanBus.h"
#include "Wire.h"

#include <QTimer>
#include <array>
#include <memory>

namespace emulator {

class LoopBus;

// CAN0 wired to CAN1: what one channel sends, the other receives. With
// pacing, each frame holds the wire for its worst-case time at the sending
// channel's bit rate, so a saturated wire holds frames back and a full
// transmit queue refuses them; without it, frames cross at once.
class LoopWire : public QObject {
public:
    static constexpr std::size_t QueueLimit = 256;
    // Nodes on the wire: the two channels' controllers and the generator.
    static constexpr int GeneratorNode = 2;

    explicit LoopWire(bool paced);

    // The channel's side of the wire; owned by the caller.
    std::unique_ptr<CanBus> End(int channel);

private:
    friend class LoopBus;
    bool Offer(int from, int to, const protocol::BusFrame &frame, const protocol::BitTiming &timing);
    void Pump();

    const bool paced;
    Wire wire;
    QTimer timer;
    std::array<LoopBus *, 2> ends{};
};

// One channel's end of a LoopWire.
class LoopBus : public CanBus {
public:
    LoopBus(LoopWire &wire, int channel) : wire(wire), channel(channel) {}
    ~LoopBus() override { wire.ends[std::size_t(channel)] = nullptr; }

    bool Transmit(const protocol::BusFrame &frame) override
    {
        return wire.Offer(channel, 1 - channel, frame, timing);
    }
    bool Inject(const protocol::BusFrame &frame) override
    {
        return wire.Offer(LoopWire::GeneratorNode, channel, frame, timing);
    }
    void SetTiming(const protocol::BitTiming &value) override { timing = value; }

private:
    friend class LoopWire;
    LoopWire &wire;
    const int channel;
    protocol::BitTiming timing;
};

} // namespace emulator
