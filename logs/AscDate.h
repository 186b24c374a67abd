// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LocalTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace logs {

// The start of an ASC log as its `date` and `Begin Triggerblock` lines
// write it, in local time.
struct AscDate {
    CivilTime local;
    std::uint32_t nanos = 0; // past local.second
};

// "Sat Sep 30 15:06:13.191 2017", as the analysis tools write it in English
// and in German ("Sa Sep 30 ...", months Mär or Mrz, Mai, Okt, Dez), on a
// 24-hour clock or with am/pm ("Thu Apr 28 10:44:52.480 am 2022"); the
// weekday may be left out, the fraction of the second has 0 to 9 digits
// (with or without its point), and
// ctime's "Mon Jan  5 09:14:01 2027" (can-utils' log2asc) is read too. None
// where the text is no such date.
std::optional<AscDate> ParseAscDate(std::string_view text);

// The most chars WriteAscDate writes.
constexpr std::size_t MaxAscDateChars = 40;

// "Sat Sep 30 15:06:13.000 2017": English names on a 24-hour clock with the
// milliseconds always 000, which python-can reads, and can-utils' asc2log
// too (a date without pm it reads in a German locale, de_DE, which takes
// English month names as well).
std::size_t WriteAscDate(char *out, const CivilTime &local);

} // namespace logs
