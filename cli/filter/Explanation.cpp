// SPDX-License-Identifier: GPL-3.0-or-later
#include "Explanation.h"

namespace filter {
namespace {

StandardIds Passing(const StandardRule &rule, Frames frames)
{
    return rule.frames == Frames::DataAndRemote || rule.frames == frames ? Members(rule.ids)
                                                                         : StandardIds();
}

// Filter 2 never looks at data bytes; filter 1 does unless they are left
// free, and then passes any data frame whose first byte matches.
StandardTogether Together(const StandardRule &first, const StandardRule &second)
{
    StandardTogether together;
    const StandardIds firstData = Passing(first, Frames::DataOnly);
    together.anyData = Passing(second, Frames::DataOnly);
    if (first.first.Checked())
        together.checkedData = firstData & ~together.anyData;
    else
        together.anyData |= firstData;
    together.remote = Passing(first, Frames::RemoteOnly) | Passing(second, Frames::RemoteOnly);
    return together;
}

} // namespace

Explanation Explain(const protocol::AcceptanceFilter &filter)
{
    Explanation explanation{filter, Rules(filter), {}, {}};
    if (filter.dual) {
        const FilterRule &first = explanation.filters[0];
        const FilterRule &second = explanation.filters[1];
        explanation.standard = Together(first.standard, second.standard);
        explanation.extended = Summarize({first.extended.ids, second.extended.ids});
    }
    return explanation;
}

} // namespace filter
