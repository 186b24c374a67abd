// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Converts a field's text to a signed 32-bit integer: leading blanks, then a
// signed decimal number or a hexadecimal one behind "$", "x", "X", "0x" or
// "0X" (at most eight significant digits; 80000000 and above wrap to
// negative). Anything else throws EConvertError naming the whole text.
int StrToInt(const QString &text);

// Upper-case hexadecimal of the 32-bit value, padded with zeros to digits.
QString IntToHex(std::uint32_t value, int digits);

// Strips characters with codes up to 32 from both ends.
QString Trim(const QString &text);

} // namespace platform
