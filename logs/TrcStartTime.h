// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogFrame.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace logs {

// A TRC file's $STARTTIME: days since 1899-12-30 00:00, the fraction the
// part of a day, in decimal text. The viewer that writes the format takes
// it from the clock of the machine it runs on (its own "Start time" comment
// beside it shows the same hour), so it is read and written as local time
// (TZ), as the ASC and BLF dates are; python-can 4.2 and later take it for
// UTC, and Debian's 4.1 does not read it at all (its writer's is the time
// of writing plus the first time stamp).

// The most characters WriteTrcStartTime writes.
constexpr std::size_t MaxStartTimeChars = 24;

// The days of start, to the microsecond (nanoseconds dropped), with twelve
// digits of fraction: one step is 0.0864 us, so that a parse that rounds to
// the nearest microsecond gives start again, exact or, before June 2079
// (day 65536), through a double (python's timedelta(days=float(text)), at
// most 0.32 us off there; 0.63 us after).
// None for a start before 1899-12-30 or after 9999.
std::optional<std::size_t> WriteTrcStartTime(char *out, const LogTime &start);

// The start that a $STARTTIME value stands for, rounded to the nearest
// microsecond; a ';' or blanks after the number are allowed (the viewer's
// 1.2 files end it with one). None where the text is no such number.
std::optional<LogTime> ParseTrcStartTime(std::string_view text);

} // namespace logs
