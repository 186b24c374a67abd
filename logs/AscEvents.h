// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <cstdint>
#include <string_view>

namespace logs {

// One line of an ASC log that starts with a time: a frame, or another
// event (Start of measurement, a chip's status, statistics, J1939TP, ...).
struct AscEvent {
    std::uint64_t seconds = 0; // the time written, from the start or the
    std::uint32_t nanos = 0;   // event before, as the header says
    bool isFrame = false;
    int channel = 0; // of a frame, from 0 (ASC's channel 1)
};

// Reads line, filling frame's fields but its time and interface where it
// is a frame:
//   2.5010 2  C8             Tx   d 8 09 08 07 06 05 04 03 02  Length = 240015 BitCount = 124 ID = 200
//   2.5200 3  200x           Rx   r 8
//   2.5010 1  ErrorFrame ECC: 10100010
//  30.5069 CANFD   4 Rx  4EE  Name_2  1 0 f 64 01 02 ... 00   1331984 11 303000 ...
// with the identifiers, length codes and data in base 16 or 10 as the header
// says (an FD line's data length in decimal always). Returns why the line is
// no such line, or null.
const char *ReadAscEvent(std::string_view line, int base, AscEvent &event, LogFrame &frame);

} // namespace logs
