// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <cstdint>

namespace logs {

// An error frame as a TRC file holds it, in the format's description: the
// kind of error (1 bit, 2 form, 4 stuff, 8 other: a 1.x line's identifier,
// the first byte of a 2.x ER record), whether it came while sending, where
// in the frame (the position numbers of the SJA1000's error capture code,
// which SocketCAN's CAN_ERR_PROT_LOC_* take over), and the receive and
// transmit error counters.
struct TrcError {
    std::uint8_t kind = 8;
    bool sending = false;
    std::uint8_t position = 0;
    std::uint8_t receiveCount = 0;
    std::uint8_t transmitCount = 0;
};

// As candump writes it: a protocol violation on the bus (CAN_ERR_PROT |
// CAN_ERR_BUSERROR), with the counters (CAN_ERR_CNT) where either is not
// zero; eight bytes. Sets kind, id, dlc, length and data only.
void FillErrorFrame(const TrcError &error, LogFrame &frame);
// The inverse for the frames FillErrorFrame makes; of another error frame,
// what a TRC error can say of it (its other class bits are not kept).
TrcError TrcErrorOf(const LogFrame &frame);

} // namespace logs
