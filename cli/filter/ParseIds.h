// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IdPattern.h"

#include <QString>
#include <optional>

namespace filter {

// A hexadecimal number of at most highest, "0x" optional.
std::optional<std::uint32_t> ParseHex(QStringView text, std::uint32_t highest);

// An identifier or a range of them as typed on a command line, hexadecimal
// as candump writes identifiers, "0x" optional: "123", "0x7FF", "100-17F".
// Nothing else is taken: no blanks, no sign, no identifier beyond 0x7FF
// (0x1FFFFFFF when extended), no range whose low end is above its high end.
std::optional<IdRange> ParseIdRange(const QString &word, bool extended);

} // namespace filter
