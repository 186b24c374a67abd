// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cover.h"

#include <QtAlgorithms>

#include <algorithm>
#include <array>

namespace filter {
namespace {

// The pattern of a group from the AND and the OR of all its identifiers.
IdPattern FromBounds(std::uint32_t allAnd, std::uint32_t allOr, int bits)
{
    return IdPattern::Of(allAnd, allOr & ~allAnd, bits);
}

PairCover Pair(const IdPattern &first, const IdPattern &second)
{
    return {first, second, UnionCount(first, second), true};
}

// Every split of the items between the two patterns; item 0 stays with the
// first, as swapping the two changes nothing. The AND and OR of each subset
// come from the subset without its lowest item.
PairCover ExactCover(const std::vector<IdPattern> &items)
{
    const int bits = items.front().bits;
    const std::size_t n = items.size();
    const std::uint32_t all = (1u << n) - 1;
    std::vector<std::uint32_t> ands(std::size_t(all) + 1);
    std::vector<std::uint32_t> ors(std::size_t(all) + 1);
    ands[0] = AllBits(bits);
    for (std::uint32_t subset = 1; subset <= all; ++subset) {
        const IdPattern &item = items[std::size_t(qCountTrailingZeroBits(subset))];
        const std::uint32_t rest = subset & (subset - 1);
        ands[subset] = ands[rest] & item.value;
        ors[subset] = ors[rest] | item.value | item.free;
    }
    const IdPattern whole = FromBounds(ands[all], ors[all], bits);
    PairCover best = Pair(whole, whole);
    for (std::uint32_t subset = 1; subset < all; subset += 2) {
        const std::uint32_t other = all ^ subset;
        const IdPattern first = FromBounds(ands[subset], ors[subset], bits);
        const IdPattern second = FromBounds(ands[other], ors[other], bits);
        const std::uint64_t count = UnionCount(first, second);
        if (count < best.count)
            best = {first, second, count, true};
    }
    return best;
}

// A group of items kept as counts per bit, so that adding or removing one
// costs a pass over the bits: a bit is 1 in the AND of the group while no
// item has a 0 there, and in the OR while some item has a 1.
class Group {
public:
    explicit Group(int bits) : bits(bits) {}

    void Add(const IdPattern &item, int sign)
    {
        size += sign;
        for (int bit = 0; bit < bits; ++bit) {
            zeros[std::size_t(bit)] += sign * int(!(item.value >> bit & 1));
            ones[std::size_t(bit)] += sign * int((item.value | item.free) >> bit & 1);
        }
    }
    bool Empty() const { return size == 0; }
    IdPattern Pattern() const
    {
        std::uint32_t allAnd = 0;
        std::uint32_t allOr = 0;
        for (int bit = 0; bit < bits; ++bit) {
            allAnd |= std::uint32_t(zeros[std::size_t(bit)] == 0) << bit;
            allOr |= std::uint32_t(ones[std::size_t(bit)] > 0) << bit;
        }
        return FromBounds(allAnd, allOr, bits);
    }

private:
    int bits;
    int size = 0;
    std::array<int, 32> zeros{};
    std::array<int, 32> ones{};
};

std::uint64_t Count(const Group &a, const Group &b)
{
    if (a.Empty())
        return b.Pattern().Count();
    if (b.Empty())
        return a.Pattern().Count();
    return UnionCount(a.Pattern(), b.Pattern());
}

PairCover CoverOf(const Group &a, const Group &b)
{
    const IdPattern first = a.Empty() ? b.Pattern() : a.Pattern();
    const IdPattern second = b.Empty() ? first : b.Pattern();
    return {first, second, Count(a, b), false};
}

// Moves single items to the other group while that lowers the count.
PairCover Improved(const std::vector<IdPattern> &items, std::vector<bool> inSecond)
{
    const int bits = items.front().bits;
    std::array<Group, 2> groups{Group(bits), Group(bits)};
    for (std::size_t i = 0; i < items.size(); ++i)
        groups[inSecond[i]].Add(items[i], 1);
    std::uint64_t count = Count(groups[0], groups[1]);
    constexpr int MostPasses = 64;
    for (int pass = 0; pass < MostPasses; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Group &from = groups[inSecond[i]];
            Group &to = groups[!inSecond[i]];
            from.Add(items[i], -1);
            to.Add(items[i], 1);
            const std::uint64_t after = Count(groups[0], groups[1]);
            if (after < count) {
                count = after;
                inSecond[i] = !inSecond[i];
                moved = true;
            } else {
                to.Add(items[i], -1);
                from.Add(items[i], 1);
            }
        }
        if (!moved)
            break;
    }
    return CoverOf(groups[0], groups[1]);
}

// Starting splits for the search: everything in one group; items by the
// value of each bit; and, in ascending order of their lowest identifier,
// every cut into a lower and an upper part, of which the best few.
std::vector<std::vector<bool>> Starts(const std::vector<IdPattern> &items)
{
    const int bits = items.front().bits;
    std::vector<std::vector<bool>> starts{std::vector<bool>(items.size(), false)};
    for (int bit = 0; bit < bits; ++bit) {
        std::vector<bool> split(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            split[i] = items[i].value >> bit & 1;
        starts.push_back(split);
    }
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return items[a].value < items[b].value; });
    std::vector<Group> below(items.size() + 1, Group(bits));
    std::vector<Group> above(items.size() + 1, Group(bits));
    for (std::size_t k = 0; k < items.size(); ++k) {
        below[k + 1] = below[k];
        below[k + 1].Add(items[order[k]], 1);
        above[items.size() - k - 1] = above[items.size() - k];
        above[items.size() - k - 1].Add(items[order[items.size() - k - 1]], 1);
    }
    std::vector<std::pair<std::uint64_t, std::size_t>> cuts;
    for (std::size_t k = 1; k < items.size(); ++k)
        cuts.emplace_back(Count(below[k], above[k]), k);
    constexpr std::size_t BestCuts = 8;
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t c = 0; c < cuts.size() && c < BestCuts; ++c) {
        std::vector<bool> split(items.size(), false);
        for (std::size_t k = cuts[c].second; k < items.size(); ++k)
            split[order[k]] = true;
        starts.push_back(split);
    }
    return starts;
}

} // namespace

IdPattern CoverWithOne(const std::vector<IdPattern> &items)
{
    const int bits = items.front().bits;
    std::uint32_t allAnd = AllBits(bits);
    std::uint32_t allOr = 0;
    for (const IdPattern &item : items) {
        allAnd &= item.value;
        allOr |= item.value | item.free;
    }
    return FromBounds(allAnd, allOr, bits);
}

PairCover CoverWithTwo(const std::vector<IdPattern> &items)
{
    if (items.size() <= ExactItems)
        return ExactCover(items);
    PairCover best;
    best.count = ~std::uint64_t(0);
    for (const std::vector<bool> &start : Starts(items)) {
        const PairCover cover = Improved(items, start);
        if (cover.count < best.count)
            best = cover;
    }
    return best;
}

} // namespace filter
