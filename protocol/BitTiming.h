// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"

#include <cstdint>
#include <optional>

namespace protocol {

// Bus timing of an SJA1000 on a 16 MHz crystal: one time quantum is
// 2 × BRP / 16 MHz = BRP × 125 ns, and a bit is 1 + TSEG1 + TSEG2 quanta.
struct BitTiming {
    std::uint8_t btr0 = 0;
    std::uint8_t btr1 = 0x14;

    int Prescaler() const { return (btr0 & 0x3F) + 1; }
    int Tseg1() const { return (btr1 & 0x0F) + 1; }
    int Tseg2() const { return ((btr1 >> 4) & 7) + 1; }

    std::int64_t BitTimeNs() const { return std::int64_t(Prescaler()) * (1 + Tseg1() + Tseg2()) * 125; }
    double BitRate() const { return 1e9 / double(BitTimeNs()); }
};

// The registers that make bit rate (bits per second) exactly: the values
// customary for the common rates, otherwise the most quanta a bit can have
// (8 to 25), sampled nearest 87.5 %. None for a rate no setting makes.
std::optional<BitTiming> TimingForBitRate(int bitRate);

// Bits a frame occupies on the bus with the most stuff bits it can need,
// from the start of frame to the end of the interframe space.
int WorstCaseFrameBits(const BusFrame &frame);

inline std::int64_t WireTimeNs(const BusFrame &frame, const BitTiming &timing)
{
    return WorstCaseFrameBits(frame) * timing.BitTimeNs();
}

} // namespace protocol
