// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdSummary.h"

#include <algorithm>

namespace filter {
namespace {

// Ranges are listed in full only while a person could read them.
constexpr std::size_t RangeLimit = 2048;

// Joins ranges that touch or overlap, in ascending order.
std::vector<IdRange> Merged(std::vector<IdRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const IdRange &a, const IdRange &b) { return a.low < b.low; });
    std::vector<IdRange> merged;
    for (const IdRange &range : ranges) {
        if (!merged.empty() && std::uint64_t(range.low) <= std::uint64_t(merged.back().high) + 1)
            merged.back().high = std::max(merged.back().high, range.high);
        else
            merged.push_back(range);
    }
    return merged;
}

// The widest pattern around id that stays inside ids, widened one bit at a
// time from the top, so that a set that is one pattern comes out as it.
IdPattern WidestAround(std::uint32_t id, const StandardIds &ids)
{
    IdPattern pattern = IdPattern::Of(id, 0, StandardIdBits);
    for (int bit = StandardIdBits - 1; bit >= 0; --bit) {
        const IdPattern wider = IdPattern::Of(pattern.value, pattern.free | 1u << bit, StandardIdBits);
        if ((Members(wider) & ~ids).none())
            pattern = wider;
    }
    return pattern;
}

} // namespace

StandardIds Members(const IdPattern &pattern)
{
    StandardIds ids;
    for (const IdRange &range : pattern.Ranges(StandardIdCount))
        for (std::uint32_t id = range.low; id <= range.high; ++id)
            ids.set(id);
    return ids;
}

IdSummary Summarize(const std::vector<IdPattern> &given)
{
    IdSummary summary;
    // A pattern inside another adds nothing.
    std::vector<IdPattern> patterns;
    for (const IdPattern &pattern : given) {
        if (std::any_of(patterns.begin(), patterns.end(), [&](const IdPattern &kept) { return kept.Covers(pattern); }))
            continue;
        patterns.erase(std::remove_if(patterns.begin(), patterns.end(),
                                      [&](const IdPattern &kept) { return pattern.Covers(kept); }),
                       patterns.end());
        patterns.push_back(pattern);
    }
    if (patterns.empty())
        return summary;
    summary.bits = patterns.front().bits;
    summary.count = patterns.size() == 1 ? patterns[0].Count() : UnionCount(patterns[0], patterns[1]);
    std::uint64_t ranges = 0;
    for (const IdPattern &pattern : patterns)
        ranges += pattern.RangeCount();
    summary.rangesComplete = ranges <= RangeLimit;
    if (summary.rangesComplete) {
        std::vector<IdRange> all;
        for (const IdPattern &pattern : patterns) {
            const std::vector<IdRange> own = pattern.Ranges(RangeLimit);
            all.insert(all.end(), own.begin(), own.end());
        }
        summary.ranges = Merged(all);
    }
    summary.patterns = std::move(patterns);
    return summary;
}

IdSummary Summarize(const StandardIds &ids)
{
    IdSummary summary;
    summary.count = ids.count();
    StandardIds uncovered = ids;
    for (std::uint32_t id = 0; id < StandardIdCount; ++id) {
        if (!ids.test(id))
            continue;
        if (summary.ranges.empty() || summary.ranges.back().high + 1 != id)
            summary.ranges.push_back({id, id});
        else
            summary.ranges.back().high = id;
        if (uncovered.test(id)) {
            const IdPattern pattern = WidestAround(id, ids);
            uncovered &= ~Members(pattern);
            summary.patterns.push_back(pattern);
        }
    }
    return summary;
}

} // namespace filter
