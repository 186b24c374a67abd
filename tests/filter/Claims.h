// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdSummary.h"

#include <BusFrame.h>

#include <QJsonObject>
#include <optional>
#include <utility>

namespace filtertest {

// What the JSON of an explanation claims, read back the way a script would
// read it, in a form quick enough to ask about millions of frames.
struct ByteClaim {
    int value = 0;
    int free = 0;
    bool Passes(std::uint8_t byte) const { return ((byte ^ value) & ~free & 0xFF) == 0; }
};

struct IdClaim {
    filter::StandardIds standard;             // standard sets: from the ranges
    std::vector<std::pair<quint32, quint32>> patterns; // value, free
    std::vector<std::pair<quint32, quint32>> ranges;
    bool rangesListed = false;
    qint64 count = 0;

    bool PatternsHold(quint32 id) const;
    bool RangesHold(quint32 id) const;
};

struct RuleClaim {
    IdClaim ids;
    bool data = false;
    bool remote = false;
    std::optional<ByteClaim> first;
    std::optional<ByteClaim> second;
};

struct FilterClaim {
    RuleClaim standard;
    RuleClaim extended;
};

struct TogetherClaim {
    IdClaim ids;
    IdClaim anyData;
    IdClaim checkedData;
    IdClaim remote;
    IdClaim extended;
};

struct Claims {
    bool dual = false;
    std::vector<FilterClaim> filters;
    TogetherClaim together; // dual mode

    // Whether the explanation says this frame passes.
    bool Pass(const protocol::BusFrame &frame) const;
};

Claims ReadClaims(const QJsonObject &json);

} // namespace filtertest
