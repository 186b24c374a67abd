// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlfFileHeader.h"

#include "LocalTime.h"

#include <cstring>

namespace logs::blf {
namespace {

constexpr std::size_t FormatVersionAt = 12;
constexpr std::size_t FileSizeAt = 16;
constexpr std::size_t UncompressedSizeAt = 24;
constexpr std::size_t ObjectCountAt = 32;
constexpr std::size_t StartAt = 40;
constexpr std::size_t EndAt = 56;
constexpr std::int64_t Year1980 = 315532800;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int month, int year)
{
    constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : Days[month - 1];
}

} // namespace

LogTime FromSystemTime(const char *bytes)
{
    CivilTime local;
    local.year = Load16(bytes);
    local.month = Load16(bytes + 2);
    local.day = Load16(bytes + 6);
    local.hour = Load16(bytes + 8);
    local.minute = Load16(bytes + 10);
    local.second = Load16(bytes + 12);
    const int millis = Load16(bytes + 14);
    if (local.year < 1 || local.month < 1 || local.month > 12 || local.day < 1 ||
        local.day > DaysIn(local.month, local.year) || local.hour > 23 || local.minute > 59 || local.second > 59 ||
        millis > 999)
        return {};
    return {FromLocal(local), std::uint32_t(millis) * 1000000u};
}

void ToSystemTime(const LogTime &time, char *bytes)
{
    std::memset(bytes, 0, 16);
    if (time.seconds < Year1980)
        return;
    const CivilTime local = ToLocal(time.seconds);
    Store16(bytes, std::uint16_t(local.year));
    Store16(bytes + 2, std::uint16_t(local.month));
    Store16(bytes + 4, std::uint16_t(local.weekday));
    Store16(bytes + 6, std::uint16_t(local.day));
    Store16(bytes + 8, std::uint16_t(local.hour));
    Store16(bytes + 10, std::uint16_t(local.minute));
    Store16(bytes + 12, std::uint16_t(local.second));
    Store16(bytes + 14, std::uint16_t(time.nanos / 1000000u));
}

FileHeader DecodeFileHeader(const char *bytes)
{
    FileHeader header;
    header.fileSize = Load64(bytes + FileSizeAt);
    header.uncompressedSize = Load64(bytes + UncompressedSizeAt);
    header.objectCount = Load32(bytes + ObjectCountAt);
    header.start = FromSystemTime(bytes + StartAt);
    header.end = FromSystemTime(bytes + EndAt);
    return header;
}

std::array<char, FileHeaderSize> EncodeFileHeader(const FileHeader &header)
{
    std::array<char, FileHeaderSize> bytes{};
    std::memcpy(bytes.data(), FileSignature, 4);
    Store32(bytes.data() + 4, FileHeaderSize);
    // Application 0 (none of the tools that readers name, byte 8);
    // the version of the format that the objects follow, as python-can
    // writes it.
    constexpr char FormatVersion[4] = {2, 6, 8, 1};
    std::memcpy(bytes.data() + FormatVersionAt, FormatVersion, 4);
    Store64(bytes.data() + FileSizeAt, header.fileSize);
    Store64(bytes.data() + UncompressedSizeAt, header.uncompressedSize);
    Store32(bytes.data() + ObjectCountAt, header.objectCount);
    ToSystemTime(header.start, bytes.data() + StartAt);
    ToSystemTime(header.end, bytes.data() + EndAt);
    return bytes;
}

} // namespace logs::blf
