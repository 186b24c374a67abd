// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace logs {

// A date and time of day on the clock of this machine's zone (TZ), as ASC
// and BLF files write their start.
struct CivilTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4; // 0 Sunday to 6 Saturday, where it is written
};

// Seconds since 1970-01-01 00:00 UTC of a local time; in the hour that a
// change from summer time repeats, the first of the two.
std::int64_t FromLocal(const CivilTime &local);
CivilTime ToLocal(std::int64_t seconds);

} // namespace logs
