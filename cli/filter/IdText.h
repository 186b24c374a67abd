// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdSummary.h"

namespace filter {

// Upper-case hexadecimal digits, zero-padded: "00FF".
QString Hex(std::uint32_t value, int digits);

// "0x123" for a standard identifier, "0x048C0000" for an extended one.
QString IdText(std::uint32_t id, int bits);
QString RangeText(const IdRange &range, int bits);

// A set in a few words: "none", "all 2048", "0x123", standard identifiers
// as up to four ranges ("0x100-0x17F (128 ids)") or else as patterns
// ("pattern 1[0x1]x (256 ids)"), extended ones as patterns with up to four
// ranges ("pattern 048[110x]xxxx (131072 ids: 0x048C0000-0x048DFFFF)").
QString SummaryText(const IdSummary &summary);

// What a key to the pattern notation says, for texts that use it.
QString PatternLegend();

// Writes sets and patterns into a text and keeps whether any came out in the
// pattern notation, so that the text ends with the legend only then.
class NotationText {
public:
    // SummaryText(summary).
    QString Summary(const IdSummary &summary);
    // pattern.Text().
    QString Pattern(const IdPattern &pattern);
    // text, with the legend on a line of its own after it when a pattern
    // was written.
    QString WithLegend(const QString &text) const;

private:
    bool patterns = false;
};

} // namespace filter
