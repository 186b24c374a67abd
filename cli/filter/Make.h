// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdPattern.h"
#include "IdText.h"

#include <AcceptanceFilter.h>

#include <QString>
#include <vector>

namespace filter {

// Settings for one mode that pass every frame of the identifiers asked for.
struct MadeFilter {
    protocol::AcceptanceFilter filter;
    std::vector<IdPattern> patterns; // what each filter of the mode passes
    std::uint64_t extra = 0;         // identifiers that pass beyond those asked for
    // No setting of the mode that gives each identifier or range asked for
    // whole to one filter passes fewer.
    bool exact = true;
};

struct MadeFilters {
    bool extended = false;
    std::uint64_t asked = 0; // distinct identifiers asked for
    MadeFilter single;
    MadeFilter dual;
};

// The code and mask for single and for dual mode that pass the identifiers
// of the ranges (at least one), data and remote frames alike, whatever
// their data bytes.
MadeFilters Make(const std::vector<IdRange> &ranges, bool extended);

// Both results in plain words, after text that `notation` wrote: the
// legend of the pattern notation ends them where either used it.
QString MadeText(const MadeFilters &made, NotationText notation = {});

} // namespace filter
