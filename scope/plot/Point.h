// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace scope {

// One stored value of a signal at a frame's arrival time (ns since the
// epoch), or a gap: a frame in which the multiplexor did not select the
// signal, or one too short to hold it (its value missing). Both are NaNs of
// their own bit patterns, so that a point stays 16 bytes; a float signal's
// NaN is stored as the ordinary quiet NaN and stays a value.
struct Point {
    std::int64_t timeNs = 0;
    double value = 0;
};

constexpr std::uint64_t GapBits = 0x7FF8'0000'6A61'7000ULL;
constexpr std::uint64_t MissingBits = 0x7FF8'0000'6A61'7001ULL;

inline double GapValue()
{
    double value;
    std::memcpy(&value, &GapBits, sizeof value);
    return value;
}

inline double MissingValue()
{
    double value;
    std::memcpy(&value, &MissingBits, sizeof value);
    return value;
}

inline bool IsMissing(const Point &point)
{
    std::uint64_t bits;
    std::memcpy(&bits, &point.value, sizeof bits);
    return bits == MissingBits;
}

// Drawn as a gap: not selected, or missing.
inline bool IsGap(const Point &point)
{
    std::uint64_t bits;
    std::memcpy(&bits, &point.value, sizeof bits);
    return bits == GapBits || bits == MissingBits;
}

// A run of consecutive points in the store's memory.
struct PointSpan {
    const Point *begin = nullptr;
    const Point *end = nullptr;
};

// The points of a time range, oldest first, as the store holds them: one
// span for each piece of storage they lie in.
using PointSpans = std::vector<PointSpan>;

} // namespace scope
