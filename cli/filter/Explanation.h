// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdSummary.h"
#include "Rules.h"

#include <QJsonObject>
#include <QString>

namespace filter {

// What a pair of dual-mode filters passes of standard frames, together.
struct StandardTogether {
    StandardIds anyData;     // data frames, whatever they carry
    StandardIds checkedData; // data frames whose first byte filter 1 passes, or that carry none
    StandardIds remote;      // remote frames
};

// What a code, mask and mode let through, filter by filter and, in dual
// mode, both filters together.
struct Explanation {
    protocol::AcceptanceFilter filter;
    std::vector<FilterRule> filters;
    StandardTogether standard; // dual mode only
    IdSummary extended;        // dual mode only
};

Explanation Explain(const protocol::AcceptanceFilter &filter);

// The explanation in plain words, one line per fact, and as JSON for scripts.
QString ExplanationText(const Explanation &explanation);
QJsonObject ExplanationJson(const Explanation &explanation);

} // namespace filter
