// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdPattern.h"

#include <vector>

namespace filter {

// The narrowest pattern that holds every one of the given patterns.
IdPattern CoverWithOne(const std::vector<IdPattern> &items);

// Two patterns that between them hold every given pattern, each item whole
// in one of them, with as few identifiers in all as the search finds.
struct PairCover {
    IdPattern first;
    IdPattern second; // the same as first when one pattern is best
    std::uint64_t count = 0;
    bool exact = true; // the best of every way to split the items in two
};

// Exact up to ExactItems items; beyond, a local search that starts from
// the one-pattern cover among others, so never worse than it.
constexpr std::size_t ExactItems = 16;
PairCover CoverWithTwo(const std::vector<IdPattern> &items);

} // namespace filter
