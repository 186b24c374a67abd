// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdPattern.h"

#include <bitset>

namespace filter {

constexpr int StandardIdBits = 11;
constexpr int ExtendedIdBits = 29;
constexpr int StandardIdCount = 1 << StandardIdBits;

// Any set of standard identifiers, bit i for identifier i.
using StandardIds = std::bitset<StandardIdCount>;

// A set of identifiers as a person reads it: how many, the runs of
// consecutive ones, and masked patterns that together hold exactly them.
struct IdSummary {
    int bits = StandardIdBits;
    std::uint64_t count = 0;
    std::vector<IdPattern> patterns; // may overlap
    std::vector<IdRange> ranges;     // ascending, all of them when rangesComplete
    bool rangesComplete = true;

    bool All() const { return count == std::uint64_t(1) << bits; }
};

// The set that one or two patterns of the same width pass.
IdSummary Summarize(const std::vector<IdPattern> &patterns);
IdSummary Summarize(const StandardIds &ids);

StandardIds Members(const IdPattern &pattern);

} // namespace filter
