// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlfLayout.h"
#include "LogFrame.h"

#include <array>
#include <cstdint>

namespace logs::blf {

// What a BLF file's header holds that a log needs: its start and end (each
// a SYSTEMTIME of the local clock, to the millisecond), the sizes and the
// count of objects, which a writer fills in at the end where it can go
// back to the header (zero where it cannot: standard output).
struct FileHeader {
    LogTime start;
    LogTime end;
    std::uint64_t fileSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t objectCount = 0;
};

// From the first FileHeaderFields bytes (signature checked by the caller).
// A start that is no date (zeros, a 31st of February) is 1970-01-01 00:00
// UTC, as python-can takes it.
FileHeader DecodeFileHeader(const char *bytes);
std::array<char, FileHeaderSize> EncodeFileHeader(const FileHeader &header);

// A time to the millisecond on the local clock, as a SYSTEMTIME (year,
// month, weekday, day, hour, minute, second, milliseconds: u16 each), and
// back. A time before 1980 is written as zeros.
LogTime FromSystemTime(const char *bytes);
void ToSystemTime(const LogTime &time, char *bytes);

} // namespace logs::blf
