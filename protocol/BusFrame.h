// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"

#include <array>
#include <cstdint>

namespace protocol {

// A CAN frame as it travels on the bus: the identifier masked to its 11 or 29
// bits, the 4-bit length code as sent (9 to 15 carry eight bytes), and no data
// at all for a remote frame.
struct BusFrame {
    bool extended = false;
    bool remote = false;
    std::uint8_t dlc = 0;
    std::uint32_t id = 0;
    std::array<std::uint8_t, 8> data{};

    // Data bytes present on the wire.
    int DataBytes() const { return remote ? 0 : (dlc > 8 ? 8 : dlc); }

    friend bool operator==(const BusFrame &a, const BusFrame &b)
    {
        return a.extended == b.extended && a.remote == b.remote && a.dlc == b.dlc && a.id == b.id
            && a.data == b.data;
    }
};

// The frame a host's 13-byte record puts on the bus: bits 5 and 4 of
// FrameInfo and the bytes beyond the data are not carried.
BusFrame FromRecord(const std::uint8_t *record);

// The record the gateway sends its host for a frame from the bus.
TCanFrame ToRecord(const BusFrame &frame);

} // namespace protocol
