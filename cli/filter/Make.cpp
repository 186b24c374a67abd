// SPDX-License-Identifier: GPL-3.0-or-later
#include "Make.h"

#include "Cover.h"
#include "IdSummary.h"
#include "Rules.h"

#include <BusFrame.h>

#include <algorithm>

namespace filter {
namespace {

// A dual filter sees no more of an extended identifier than bits 28..13.
constexpr std::uint32_t DualExtendedBlind = (1u << 13) - 1;

std::uint64_t DistinctIds(std::vector<IdRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const IdRange &a, const IdRange &b) { return a.low < b.low; });
    std::uint64_t count = 0;
    std::uint64_t next = 0; // the lowest identifier not counted yet
    for (const IdRange &range : ranges) {
        const std::uint64_t from = std::max<std::uint64_t>(next, range.low);
        if (range.high >= from)
            count += range.high - from + 1;
        next = std::max<std::uint64_t>(next, std::uint64_t(range.high) + 1);
    }
    return count;
}

// Standard identifiers the controller takes frames of, counted with the
// gateway's own filter: the made settings pass a data frame of an
// identifier exactly when they pass its remote frame.
std::uint64_t PassedStandardIds(const protocol::AcceptanceFilter &filter)
{
    std::uint64_t count = 0;
    protocol::BusFrame frame;
    for (std::uint32_t id = 0; id < StandardIdCount; ++id) {
        frame.id = id;
        count += filter.Accepts(frame) ? 1 : 0;
    }
    return count;
}

std::vector<IdPattern> Distinct(std::vector<IdPattern> items)
{
    const auto before = [](const IdPattern &a, const IdPattern &b) {
        return a.value != b.value ? a.value < b.value : a.free < b.free;
    };
    std::sort(items.begin(), items.end(), before);
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

// A range may go to the two filters in parts: its blocks are searched as
// items of their own, which is exact when there are few of them. Otherwise
// the ranges whole are, when few enough for an exact search, and the blocks
// by the local search; the better of the two is kept.
PairCover BestPair(const std::vector<IdPattern> &whole, std::vector<IdPattern> blocks)
{
    blocks = Distinct(std::move(blocks));
    if (blocks.size() <= ExactItems || whole.size() > ExactItems)
        return CoverWithTwo(blocks);
    const PairCover byBlocks = CoverWithTwo(blocks);
    const PairCover byRanges = CoverWithTwo(Distinct(whole));
    return byBlocks.count < byRanges.count ? PairCover{byBlocks.first, byBlocks.second, byBlocks.count, true}
                                           : byRanges;
}

MadeFilter Made(const protocol::AcceptanceFilter &filter, std::vector<IdPattern> patterns,
                std::uint64_t passed, std::uint64_t asked, bool exact)
{
    return {filter, std::move(patterns), passed - asked, exact};
}

} // namespace

MadeFilters Make(const std::vector<IdRange> &ranges, bool extended)
{
    const int bits = extended ? ExtendedIdBits : StandardIdBits;
    MadeFilters made;
    made.extended = extended;
    made.asked = DistinctIds(ranges);

    std::vector<IdPattern> whole;
    std::vector<IdPattern> seenWhole;
    std::vector<IdPattern> blocks;
    for (const IdRange &range : ranges) {
        whole.push_back(IdPattern::Spanning(range, bits));
        // A dual filter sees extended identifiers in blocks of 8192.
        const IdRange seen = extended ? IdRange{range.low & ~DualExtendedBlind, range.high | DualExtendedBlind}
                                      : range;
        seenWhole.push_back(IdPattern::Spanning(seen, bits));
        const std::vector<IdPattern> own = Blocks(seen, bits);
        blocks.insert(blocks.end(), own.begin(), own.end());
    }
    const IdPattern one = CoverWithOne(whole);
    const PairCover two = BestPair(seenWhole, blocks);

    const protocol::AcceptanceFilter single = SingleFilter(one);
    const protocol::AcceptanceFilter dual = DualFilter(two.first, two.second);
    const std::vector<IdPattern> pair = two.first == two.second ? std::vector<IdPattern>{two.first}
                                                               : std::vector<IdPattern>{two.first, two.second};
    if (extended) {
        made.single = Made(single, {one}, one.Count(), made.asked, true);
        made.dual = Made(dual, pair, two.count, made.asked, false);
    } else {
        made.single = Made(single, {one}, PassedStandardIds(single), made.asked, true);
        made.dual = Made(dual, pair, PassedStandardIds(dual), made.asked, two.exact);
    }
    return made;
}

} // namespace filter
