// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// One frame of a log, whatever format holds it: classic CAN, CAN FD, a
// remote frame or an error frame, with its absolute time and the interface
// it was on. The readers fill one frame again and again, so that a log of
// any length costs one frame of memory.
namespace logs {

enum class FrameKind : std::uint8_t { Data, Remote, Error };

// A time as a log keeps it: seconds since 1970-01-01 00:00 UTC and the
// nanoseconds past them. Integers, so that offsets added up never drift.
struct LogTime {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;

    friend bool operator==(const LogTime &a, const LogTime &b) { return a.seconds == b.seconds && a.nanos == b.nanos; }
    friend bool operator<(const LogTime &a, const LogTime &b)
    {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanos < b.nanos);
    }
};

struct LogFrame {
    LogTime time;
    // "can0", "can1", ... for the first, second, ... channel of a format
    // that numbers its channels (ASC 1, BLF 1, TRC bus 1 is can0); the name
    // as the log writes it for candump. Valid until the reader's next frame.
    std::string_view interface;
    FrameKind kind = FrameKind::Data;
    bool extended = false;
    bool fd = false;
    bool bitRateSwitch = false; // FD: BRS
    bool errorState = false;    // FD: ESI
    bool transmitted = false;   // Tx rather than Rx, where the format tells
    std::uint32_t id = 0;       // 11 or 29 bits; for an error frame, its class bits as candump writes them
    // The length code as sent: for a classic frame 0 to 15 (9 to 15 carry
    // eight bytes), a remote frame's requested length, an FD frame's code
    // 0 to 15 for 0 to 64 bytes.
    std::uint8_t dlc = 0;
    std::uint8_t length = 0; // data bytes present: 0 to 8, or 0 to 64 for FD
    std::array<std::uint8_t, 64> data{};
};

// An FD frame's length code for a length of 0 to 64 bytes (rounded up to
// the next length that FD frames have), and the length a code stands for.
std::uint8_t FdCode(int length);
int FdLength(std::uint8_t code);

} // namespace logs
