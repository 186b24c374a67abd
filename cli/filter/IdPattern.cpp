// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdPattern.h"

#include <QtAlgorithms>

namespace filter {
namespace {

// Every bit at or below the highest one set.
std::uint32_t Smear(std::uint32_t bits)
{
    for (int shift = 1; shift < 32; shift *= 2)
        bits |= bits >> shift;
    return bits;
}

} // namespace

IdPattern IdPattern::Of(std::uint32_t value, std::uint32_t free, int bits)
{
    const std::uint32_t all = AllBits(bits);
    return {value & ~free & all, free & all, bits};
}

IdPattern IdPattern::Spanning(const IdRange &range, int bits)
{
    // Below the highest bit in which the ends differ, a run takes every value.
    return Of(range.low, Smear(range.low ^ range.high), bits);
}

std::uint64_t IdPattern::Count() const { return std::uint64_t(1) << qPopulationCount(free); }

std::uint64_t IdPattern::RangeCount() const
{
    const std::uint32_t run = free & ~(free + 1); // the free bits at the bottom
    return std::uint64_t(1) << qPopulationCount(free & ~run);
}

std::vector<IdRange> IdPattern::Ranges(std::size_t limit) const
{
    const std::uint32_t run = free & ~(free + 1);
    const std::uint32_t upper = free & ~run;
    std::vector<IdRange> ranges;
    // The subsets of the upper free bits, in ascending order.
    std::uint32_t subset = 0;
    do {
        if (ranges.size() >= limit)
            break;
        ranges.push_back({value | subset, value | subset | run});
        subset = (subset - upper) & upper;
    } while (subset != 0);
    return ranges;
}

QString IdPattern::Text() const
{
    QString text;
    for (int shift = (bits - 1) / 4 * 4; shift >= 0; shift -= 4) {
        const int width = qMin(4, bits - shift);
        const std::uint32_t digitBits = AllBits(width);
        const std::uint32_t digitFree = free >> shift & digitBits;
        const std::uint32_t digit = value >> shift & digitBits;
        if (digitFree == 0) {
            text += QString::number(digit, 16).toUpper();
        } else if (digitFree == digitBits) {
            text += QLatin1Char('x');
        } else {
            text += QLatin1Char('[');
            for (int bit = width - 1; bit >= 0; --bit)
                text += (digitFree >> bit & 1) ? QLatin1Char('x')
                                               : QLatin1Char((digit >> bit & 1) ? '1' : '0');
            text += QLatin1Char(']');
        }
    }
    return text;
}

std::vector<IdPattern> Blocks(const IdRange &range, int bits)
{
    std::vector<IdPattern> blocks;
    for (std::uint64_t low = range.low; low <= range.high;) {
        std::uint64_t size = 1;
        while (low % (size * 2) == 0 && low + size * 2 - 1 <= range.high)
            size *= 2;
        blocks.push_back(IdPattern::Of(std::uint32_t(low), std::uint32_t(size - 1), bits));
        low += size;
    }
    return blocks;
}

std::uint64_t UnionCount(const IdPattern &a, const IdPattern &b)
{
    const bool overlap = ((a.value ^ b.value) & ~a.free & ~b.free) == 0;
    const std::uint64_t both = overlap ? std::uint64_t(1) << qPopulationCount(a.free & b.free) : 0;
    return a.Count() + b.Count() - both;
}

} // namespace filter
