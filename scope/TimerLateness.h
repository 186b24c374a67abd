// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace scope {

// How late a periodic timer fires, in buckets of a tenth of a millisecond up
// to a second (later counts as a second): fixed memory for a run of any
// length, read by the benchmark.
class TimerLateness {
public:
    void Record(std::int64_t lateNs)
    {
        const std::int64_t bucket = lateNs <= 0 ? 0 : lateNs / BucketNs;
        ++buckets[std::size_t(bucket < Buckets ? bucket : Buckets - 1)];
        ++count;
    }
    std::uint64_t Count() const { return count; }
    // The lateness below which the fraction p of ticks lie, in ms.
    double PercentileMs(double p) const
    {
        const auto wanted = std::uint64_t(p * double(count));
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < buckets.size(); ++i) {
            seen += buckets[i];
            if (seen > wanted)
                return double(i + 1) * BucketNs / 1e6;
        }
        return double(Buckets) * BucketNs / 1e6;
    }
    void Clear() { *this = TimerLateness(); }

private:
    static constexpr std::int64_t BucketNs = 100000;
    static constexpr std::int64_t Buckets = 10000;
    std::array<std::uint32_t, Buckets> buckets{};
    std::uint64_t count = 0;
};

} // namespace scope
