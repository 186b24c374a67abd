// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace tester {

// The identifier field holds bare hexadecimal digits: "0x" is put in front and
// the result converted, so "7FF" gives 0x7FF and "0x7FF" is an error naming
// "0x0x7FF". The 32-bit value is kept unmasked.
std::uint32_t ParseFrameId(const QString &text);

// The data field is a grid of cells three characters wide: cell i is the two
// characters at 3i and 3i + 1, trimmed; the third is skipped whatever it is.
// An empty cell ends the data; at most eight bytes are read, each converted
// as "0x" followed by the cell.
std::vector<std::uint8_t> ParseDataBytes(const QString &text);

} // namespace tester
