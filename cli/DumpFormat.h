// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BusFrame.h"
#include "Candump.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cli {

// The time stamps of candump's -t: none, absolute, delta to the frame
// before, or since the first frame.
enum class DumpTime { None, Absolute, Delta, Zero };

// The line candump writes for a frame, into a char buffer:
//   screen: "  can0  123   [3]  0A 0B 0C", with -t " (1702720000.123456)  can0  ..."
//   log:    "(1702720000.123456) can0 123#0A0B0C"
// with a length code above 8 shown as code says.
// Frames of one datagram share their arrival time, so the time stamp's text
// is made once for all of them.
class DumpFormat {
public:
    // The log format always has a time stamp: absolute, or since the first
    // frame for DumpTime::Zero, as candump -L has it. The screen lines pad
    // each interface's name to nameWidth, the longest, as candump does.
    DumpFormat(bool log, DumpTime time, protocol::candump::LengthCode code, std::size_t nameWidth = 4);

    // The longest interface name, as Linux (and so canplayer) takes them.
    static constexpr std::size_t MaxNameChars = 15;
    // The most chars one line takes.
    static constexpr std::size_t MaxLineChars = 112;

    // Writes the line of a frame of the interface name (at most
    // MaxNameChars) that arrived at arrivedNs (ns since the epoch), with its
    // line end; returns the chars written.
    std::size_t Line(char *out, std::string_view name, const protocol::BusFrame &frame, std::int64_t arrivedNs);

private:
    // The time stamp's text for a frame that arrived at arrivedNs.
    void Stamp(std::int64_t arrivedNs);

    const bool log;
    const DumpTime time;
    const protocol::candump::LengthCode code;
    const std::size_t nameWidth;
    std::int64_t firstNs = -1;
    std::int64_t previousNs = -1;
    bool indent = false;
    std::int64_t shownMicros = -1; // what the stamp's text shows
    char stamp[40] = {};
    std::size_t stampLength = 0;
};

} // namespace cli
