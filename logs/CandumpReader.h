// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSource.h"
#include "LogReader.h"

#include <string_view>

namespace logs {

// A candump log (candump -L, can-utils' log files): "(1702720000.123456)
// can0 123#0A0B0C" a line, CAN FD ("##"), remote ("R5") and error frames
// ("20000080#...") as can-utils writes them. A line that is none of these,
// or too long, is skipped and counted; empty lines carry nothing.
class CandumpReader : public LogReader {
public:
    CandumpReader(ByteSource &source, bool strict);

    bool Next(LogFrame &frame) override;
    std::string_view Text() const override { return text; }

private:
    ByteSource &source;
    std::string_view text;
};

// Whether head, the first bytes of a file, begins as a candump log: its
// first line that is not empty starts "(digits.digits) ".
bool LooksLikeCandump(std::string_view head);

} // namespace logs
