// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace filter {

// The lowest `bits` bits set: every identifier of that width.
inline std::uint32_t AllBits(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// A run of consecutive identifiers, both ends included.
struct IdRange {
    std::uint32_t low = 0;
    std::uint32_t high = 0;

    std::uint64_t Count() const { return std::uint64_t(high) - low + 1; }
    friend bool operator==(const IdRange &a, const IdRange &b)
    {
        return a.low == b.low && a.high == b.high;
    }
};

// The numbers of `bits` bits that equal `value` in every bit outside `free`:
// what one acceptance filter compares, seen as a set of identifiers.
struct IdPattern {
    std::uint32_t value = 0; // zero in the free bits
    std::uint32_t free = 0;
    int bits = 11;

    // The pattern of these bits; value bits under free do not count.
    static IdPattern Of(std::uint32_t value, std::uint32_t free, int bits);
    // The narrowest pattern that holds a run of identifiers.
    static IdPattern Spanning(const IdRange &range, int bits);

    std::uint64_t Count() const;
    bool Contains(std::uint32_t id) const { return (id & ~free) == value; }
    bool Covers(const IdPattern &other) const
    {
        return (other.free & ~free) == 0 && Contains(other.value);
    }
    // How many runs of consecutive identifiers the pattern is made of, and
    // the first `limit` of them in ascending order.
    std::uint64_t RangeCount() const;
    std::vector<IdRange> Ranges(std::size_t limit) const;
    // One character per hexadecimal digit: the digit, x for a digit that
    // may be anything, and a partly free digit bit by bit in brackets, as
    // in "1AB[10xx]xxxx".
    QString Text() const;

    friend bool operator==(const IdPattern &a, const IdPattern &b)
    {
        return a.value == b.value && a.free == b.free && a.bits == b.bits;
    }
};

// The run as the fewest patterns that each hold a block of consecutive
// identifiers, ascending.
std::vector<IdPattern> Blocks(const IdRange &range, int bits);

// How many identifiers pass at least one of the two patterns.
std::uint64_t UnionCount(const IdPattern &a, const IdPattern &b);

} // namespace filter
