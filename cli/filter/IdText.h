#pragma once

#include "IdSummary.h"

namespace filter {

// Upper-case hexadecimal digits, zero-padded: "00FF".
QString Hex(std::uint32_t value, int digits);

// "0x123" for a standard identifier, "0x048C0000" for an extended one.
QString IdText(std::uint32_t id, int bits);
QString RangeText(const IdRange &range, int bits);

// A set in a few words: "none", "all 2048", up to four ranges
// ("0x100-0x17F (128 ids)"), or else its patterns ("pattern 1[0x1]x (256 ids)").
QString SummaryText(const IdSummary &summary);

// What a key to the pattern notation says, for texts that use it.
QString PatternLegend();

} // namespace filter
